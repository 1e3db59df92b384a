// The learned sentences as the user sees them, and a search through them by word.
//
// The view numbers the held lines as entries, the newest first: entry 0 is the
// line learned last. A search by word keeps the entries of the lines that hold
// the word as one of their tokens, compared as Ilvea's keyword search compares
// them: the line split at blanks, commas and periods left out, lower-cased;
// the word lower-cased with the search's substitutions ("stai" looks for "sto").
// A token is taken within its line: a line that runs on into the next without
// a blank is not joined to it here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge_store.h"

namespace ilvea {

/// The word that a search for `sw` looks for: lower-cased, with the substitutions.
std::string search_keyword(std::string_view sw);

/// True iff `line` holds a token equal to `keyword` (as search_keyword gives it).
bool holds_word(std::string_view line, std::string_view keyword);

/// The held line of entry `entry` (0: the newest).
inline std::size_t line_of_entry(const KnowledgeStore& store, std::size_t entry) {
  return store.linecount() - 1 - entry;
}

/// A search through the entries by word, a page at a time.
class WordSearch {
 public:
  /// A search for `word` as typed; the empty word finds every entry.
  explicit WordSearch(std::string_view word);

  /// Looks at the entries from where the last page ended, newest first, until
  /// `page` more are found or `budget` entries have been looked at, and adds
  /// the ones found to `found`. Returns how many it added.
  std::size_t more(const KnowledgeStore& store, std::size_t page, std::size_t budget,
                   std::vector<std::size_t>* found);
  /// True once every entry has been looked at.
  bool done(const KnowledgeStore& store) const { return next_ >= store.linecount(); }

 private:
  std::string keyword_;
  bool every_ = false;
  std::size_t next_ = 0;  // the entry the next page looks at first
};

}  // namespace ilvea
