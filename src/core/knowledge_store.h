// What the engine needs of the held knowledge: loading it, extending it with
// what the knowledge file gains, and the keyword search.
//
// The held lines are read as one stream of characters with nothing between
// them; every comma and period ends a fragment, and the fragments are scanned
// token by token, a blank closing each token. The token buffer is the caller's:
// it carries what is left unclosed from one search into the next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ilvea {

class KnowledgeStore {
 public:
  /// The outcome of one search.
  struct Match {
    bool found = false;    // some closed token equals the word
    std::string fragment;  // the fragment of the first match, as held
  };

  virtual ~KnowledgeStore() = default;

  /// Replaces the held lines with the non-empty lines of the file's bytes.
  virtual void load(std::string file_bytes) = 0;
  /// Takes in bytes that the knowledge file gained at its end, exactly as a
  /// reload of the whole file would: a held last line without a line end runs
  /// on into them.
  virtual void append(std::string_view file_bytes) = 0;

  virtual std::size_t linecount() const = 0;
  /// The number of held characters: the lines back to back, without line ends.
  virtual std::size_t size() const = 0;
  /// The held line at `i`, from 0 to linecount() - 1.
  virtual std::string_view line(std::size_t i) const = 0;

  /// Cuts the held lines into fragments, beginning with `token`, runs the first
  /// token scan (`conta`) and then the matching scan for `word`, which must be
  /// lower-case already. Closed tokens are lower-cased and compared exactly.
  /// Leaves in `token` what the matching scan left unclosed. The fragment is
  /// given only `with_fragment`: a match that will not be said costs nothing.
  virtual Match search(std::string_view word, std::string& token, bool with_fragment) const = 0;
};

}  // namespace ilvea
