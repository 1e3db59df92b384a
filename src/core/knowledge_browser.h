// What the windows' "Cosa so..." shows, with no toolkit in it: the sentences
// (every one, or those that hold a word), the preview of what Ilvea would say
// to the word, the forgotten sentences, and forgetting, restoring and undoing
// the last forget. Each window only draws its rows and turns its events into
// these calls.
//
// Every sentence is a row at once, without a list of them: the rows are the
// view's entries, newest first. The rows of a word grow a slice of entries at
// a time (more()), so that the window stays responsive at any size of
// knowledge while they are looked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/knowledge_view.h"
#include "core/text.h"

namespace ilvea {

class KnowledgeBrowser {
 public:
  /// The entries one call of more() looks at.
  static constexpr std::size_t kSlice = 200'000;

  explicit KnowledgeBrowser(Engine& engine);

  /// Shows the sentences that hold `word` (Windows-1252); the empty word shows
  /// every sentence. Looks at the first slice.
  void search(std::string_view word);
  const std::string& word() const { return word_; }
  /// Looks at the next slice; returns the rows it added.
  std::size_t more();
  /// True while entries remain to be looked at for the word.
  bool has_more() const;

  std::size_t rows() const;
  /// The sentence of row `row` (Windows-1252), its controls blanked: a knowledge
  /// line may hold any byte, and no control is shown.
  std::string sentence(std::size_t row) const;
  /// What Ilvea would say to the word, as a line for the window (Windows-1252).
  std::string preview() const;

  std::size_t forgotten_rows() const { return engine_.forgotten().size(); }
  std::string forgotten_sentence(std::size_t row) const {
    return blank_controls(engine_.forgotten()[row].text);
  }

  /// Forgets the sentences of `rows`; they can be brought back by undo().
  Status forget(const std::vector<std::size_t>& rows);
  /// Brings back the forgotten sentences of `rows`.
  Status restore(const std::vector<std::size_t>& rows);
  /// Brings back what the latest forget that is still forgotten took.
  Status undo();
  bool can_undo() const { return !undo_.empty(); }

  /// The held knowledge has changed: the rows are looked for anew, and the
  /// preview is made again.
  void refresh();
  /// Counts the searches and refreshes: while it stays the same, rows only
  /// grow at the end.
  std::uint64_t generation() const { return generation_; }

 private:
  std::size_t entry_of(std::size_t row) const { return every_ ? row : found_[row]; }

  Engine& engine_;
  std::string word_;
  bool every_ = true;
  WordSearch search_{""};
  std::vector<std::size_t> found_;
  std::string preview_;
  std::vector<std::vector<Engine::ChosenLine>> undo_;
  std::uint64_t generation_ = 0;
};

}  // namespace ilvea
