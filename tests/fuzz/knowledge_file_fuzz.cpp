// A knowledge file of arbitrary bytes: its lines, and searches for the words it
// holds, both on the knowledge itself and through the engine.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checked_world.h"
#include "core/engine.h"
#include "core/knowledge.h"
#include "core/text.h"
#include "reference_knowledge.h"

namespace {

constexpr std::size_t kWords = 8;
constexpr int kEngineSearches = 40;

void require(bool condition) {
  if (!condition) std::abort();
}

// The file's lines must be its bytes without line ends, none of them empty.
// Returns them as the one stream that the search reads.
std::string check_lines(std::string_view bytes, const ilvea::KnowledgeStore& knowledge) {
  std::string joined;
  for (std::size_t i = 0; i < knowledge.linecount(); ++i) {
    const std::string_view line = knowledge.line(i);
    require(!line.empty() && line.find_first_of("\r\n") == std::string_view::npos);
    joined += line;
  }
  require(joined.size() == knowledge.size());
  std::string expected;
  for (char c : bytes) {
    if (c != '\r' && c != '\n') expected += c;
  }
  require(joined == expected);
  return joined;
}

// Up to kWords words of the file, lower-cased, and the empty word.
std::vector<std::string> words_of(std::string_view bytes) {
  std::vector<std::string> words = {""};
  std::string word;
  for (char c : bytes) {
    if (words.size() > kWords) break;
    if (c == ' ' || c == ',' || c == '.' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(ilvea::to_lower_1252(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty() && words.size() <= kWords) words.push_back(ilvea::to_lower_1252(word));
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ilvea::Knowledge knowledge;
  knowledge.load(std::string(bytes));
  const std::string stream = check_lines(bytes, knowledge);
  const std::vector<std::string> lines = ilvea::testing::split_lines(bytes);
  require(lines.size() == knowledge.linecount());
  for (std::size_t i = 0; i < lines.size(); ++i) require(knowledge.line(i) == lines[i]);

  const std::size_t last_cut = stream.find_last_of(",.");
  const std::vector<std::string> words = words_of(bytes);
  for (const std::string& word : words) {
    const bool blank_in_fragments =
        last_cut != std::string::npos &&
        (knowledge.carried() + stream.substr(0, last_cut)).find(' ') != std::string::npos;
    const ilvea::KnowledgeStore::Match match = knowledge.search(word, true);
    // A match is closed by a blank of its fragment, which holds no cut.
    require(!match.found || match.fragment.find(' ') != std::string::npos);
    require(match.fragment.find_first_of(",.") == std::string::npos);
    // A blank in the fragments leaves the token as what follows the last one.
    require(!blank_in_fragments || knowledge.carried().find(' ') == std::string::npos);
  }

  ilvea::testing::CheckedWorld world;
  ilvea::Engine engine(world, world);
  world.attach(engine);
  world.env.files[ilvea::AppFile::kKnowledge] = std::string(bytes);
  require(engine.start_up("/app").ok());
  for (int i = 0; i < kEngineSearches; ++i) {
    engine.mutable_state().mayspeak = i % 2 == 0;
    engine.search(words[static_cast<std::size_t>(i) % words.size()]);
  }
  return 0;
}
