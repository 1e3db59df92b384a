#include "core/knowledge_view.h"

#include "core/text.h"

namespace ilvea {

std::string search_keyword(std::string_view sw) {
  std::string word = to_lower_1252(sw);
  if (word == "stai") {
    word = "sto";
  } else if (word == "chi") {
    word = "chi\xE8";
  }
  return word;
}

bool holds_word(std::string_view line, std::string_view keyword) {
  std::size_t matched = 0;  // characters of the token so far that equal the keyword's
  bool equal = true;        // the token so far is a prefix of the keyword
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      if (equal && matched == keyword.size()) return true;
      matched = 0;
      equal = true;
      continue;
    }
    const char c = line[i];
    if (c == ',' || c == '.' || !equal) continue;
    equal = matched < keyword.size() && to_lower_1252(c) == keyword[matched];
    ++matched;
  }
  return false;
}

WordSearch::WordSearch(std::string_view word)
    : keyword_(search_keyword(word)), every_(word.empty()) {}

std::size_t WordSearch::more(const KnowledgeStore& store, std::size_t page, std::size_t budget,
                             std::vector<std::size_t>* found) {
  std::size_t added = 0;
  const std::size_t count = store.linecount();
  for (; next_ < count && added < page && budget > 0; ++next_, --budget) {
    if (every_ || holds_word(store.line(line_of_entry(store, next_)), keyword_)) {
      found->push_back(next_);
      ++added;
    }
  }
  return added;
}

}  // namespace ilvea
