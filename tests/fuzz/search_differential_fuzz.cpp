// The knowledge index against the straightforward search: the input is a
// knowledge file, then, after a NUL, a script of steps. Each step searches for a
// word or appends a line; both stores must say the same fragment, find the same
// and leave the same token after every step.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/knowledge.h"
#include "core/text.h"
#include "reference_knowledge.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view file = input.substr(0, split);
  std::string_view script = split == std::string_view::npos ? "" : input.substr(split + 1);

  ilvea::Knowledge fast;
  ilvea::testing::ReferenceKnowledge reference;
  fast.load(std::string(file));
  reference.load(std::string(file));
  std::string fast_token;
  std::string reference_token;

  // Steps are separated by "\n"; one that begins with "+" appends the rest with
  // a line end, as learning does; any other searches for its lower-cased text.
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    const std::string_view step = script.substr(0, end);
    script = end == std::string_view::npos ? "" : script.substr(end + 1);
    if (!step.empty() && step.front() == '+') {
      const std::string record = std::string(step.substr(1)) + " . \r\n";
      fast.append(record);
      reference.append(record);
    } else {
      // A step that begins with "?" only looks: its fragment is not wanted.
      const bool with_fragment = step.empty() || step.front() != '?';
      const std::string word = ilvea::to_lower_1252(with_fragment ? step : step.substr(1));
      const auto fast_match = fast.search(word, fast_token, with_fragment);
      const auto reference_match = reference.search(word, reference_token, with_fragment);
      require(fast_match.found == reference_match.found);
      require(fast_match.fragment == reference_match.fragment);
      require(fast_token == reference_token);
    }
    require(fast.linecount() == reference.linecount());
    require(fast.size() == reference.size());
    // The carried token doubles over knowledge without a blank; the engine keeps
    // it within what is held, and so does this script.
    if (fast_token.size() > fast.size()) {
      fast_token.erase(0, fast_token.size() - fast.size());
      reference_token.erase(0, reference_token.size() - reference.size());
    }
  }
  return 0;
}
