// What the engine needs of the held knowledge: loading it, extending it with
// what the knowledge file gains, and the keyword search.
//
// The held lines are read as one stream of characters with nothing between
// them; every comma and period ends a fragment, and the fragments are scanned
// token by token, a blank closing each token. The store carries the token
// buffer: what is left unclosed by one search opens the next, for the whole
// run; loading and appending leave it as it is.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ilvea {

class IndexStore;
class ReadAt;

class KnowledgeStore {
 public:
  /// The outcome of one search.
  struct Match {
    bool found = false;  // some closed token equals the word
    // The fragment of the first match, as held; valid until the next search
    // or change of the knowledge.
    std::string_view fragment;
  };

  virtual ~KnowledgeStore() = default;

  /// Replaces the held lines with the non-empty lines of the file's bytes.
  virtual void load(std::string file_bytes) = 0;
  /// Keeps the index of a large load in `store` and takes it from there at the
  /// next load that it fits; by default no index is kept.
  virtual void keep_index_in(std::shared_ptr<const IndexStore> /*store*/) {}
  /// Replaces the held lines with those of `file`, the knowledge file, as
  /// load() would, when the index kept in the store of keep_index_in() holds
  /// them and they need not be read into memory; false, the held lines as they
  /// were, otherwise. By default it never does.
  virtual bool load_kept(const ReadAt& /*file*/) { return false; }
  /// Takes in bytes that the knowledge file gained at its end, exactly as a
  /// reload of the whole file would: a held last line without a line end runs
  /// on into them.
  virtual void append(std::string_view file_bytes) = 0;

  /// Takes the held line `i` out, leaving the held lines as a load of the
  /// file without it would; the carried token stays as it is.
  virtual void remove_line(std::size_t i) = 0;
  /// Puts `text`, a line, back as the held line `i` (from 0 to linecount()),
  /// leaving the held lines as a load of the file with it would; `open`: it is
  /// the file's last line, without a line end. The carried token stays.
  virtual void insert_line(std::size_t i, std::string_view text, bool open) = 0;

  virtual std::size_t linecount() const = 0;
  /// The number of held characters: the lines back to back, without line ends.
  virtual std::size_t size() const = 0;
  /// The held line at `i`, from 0 to linecount() - 1.
  virtual std::string_view line(std::size_t i) const = 0;

  /// Cuts the held lines into fragments, beginning with the carried token, runs
  /// the first token scan (`conta`) and then the matching scan for `word`, which
  /// must be lower-case already. Closed tokens are lower-cased and compared
  /// exactly. Leaves as the carried token what the matching scan left unclosed.
  /// The fragment is given only `with_fragment`: a match that will not be said
  /// costs nothing.
  virtual Match search(std::string_view word, bool with_fragment) = 0;

  /// The outcome of search(word, true), leaving the carried token as it was.
  virtual Match peek(std::string_view word) {
    const std::string kept = carried();
    Match match = search(word, true);
    carry(kept);
    return match;
  }

  /// The carried token, as text.
  virtual std::string carried() const = 0;
  /// Replaces the carried token.
  virtual void carry(std::string_view token) = 0;

  /// True when every later search leaves the carried token as it is, until the
  /// held knowledge changes: the outcome of a search then depends on its word
  /// alone.
  virtual bool settled() const { return false; }
  /// True when no search can find anything until the held knowledge changes.
  virtual bool finds_nothing() const { return false; }
  /// Moves the carried token as `searches` searches do; while finds_nothing(),
  /// that is all they would do.
  virtual void pass(std::size_t searches) {
    for (std::size_t i = 0; i < searches; ++i) search({}, false);
  }
};

}  // namespace ilvea
