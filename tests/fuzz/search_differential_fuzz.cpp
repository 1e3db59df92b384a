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

constexpr std::size_t kTokenLimit = 1 << 18;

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
  // Steps are separated by "\n"; one that begins with "+" appends the rest with
  // a line end, as learning does; one that begins with "=" appends the rest as
  // it is, as an edit by hand may, "\r" ending a line; any other searches for
  // its lower-cased text.
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    const std::string_view step = script.substr(0, end);
    script = end == std::string_view::npos ? "" : script.substr(end + 1);
    if (!step.empty() && step.front() == '+') {
      const std::string record = std::string(step.substr(1)) + " . \r\n";
      fast.append(record);
      reference.append(record);
    } else if (!step.empty() && step.front() == '=') {
      fast.append(step.substr(1));
      reference.append(step.substr(1));
    } else {
      // A step that begins with "?" only looks: its fragment is not wanted.
      const bool with_fragment = step.empty() || step.front() != '?';
      const std::string word = ilvea::to_lower_1252(with_fragment ? step : step.substr(1));
      const auto fast_match = fast.search(word, with_fragment);
      const auto reference_match = reference.search(word, with_fragment);
      require(fast_match.found == reference_match.found);
      require(fast_match.fragment == reference_match.fragment);
      require(fast.carried() == reference.carried());
    }
    require(fast.linecount() == reference.linecount());
    require(fast.size() == reference.size());
    // The carried token doubles over knowledge without a blank, and the
    // reference holds all of it: past this both start again from empty.
    if (reference.carried().size() > kTokenLimit) {
      fast.carry("");
      reference.carry("");
    }
  }
  return 0;
}
