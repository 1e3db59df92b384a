// The held knowledge: the learned sentences and the keyword search over them.
//
// The lines are read as one stream of characters with nothing between them;
// every comma and period ends a fragment, and the fragments are scanned token by
// token, a blank closing each token. The token buffer is the caller's: it carries
// what is left unclosed from one search into the next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ilvea {

/// Splits file bytes into lines at CR LF, LF or CR and returns the non-empty ones.
std::vector<std::string> split_lines(std::string_view bytes);

class Knowledge {
 public:
  /// The outcome of one search.
  struct Match {
    bool found = false;    // some closed token equals the word
    std::string fragment;  // the fragment of the first match, as held
  };

  /// Replaces the held lines with the non-empty lines of the file's bytes.
  void load(std::string_view file_bytes);
  /// Adds one non-empty line after the held ones.
  void append_line(std::string line);

  std::size_t linecount() const { return lines_.size(); }
  const std::vector<std::string>& lines() const { return lines_; }

  /// Cuts the held lines into fragments, beginning with `token`, runs the first
  /// token scan (`conta`) and then the matching scan for `word`, which must be
  /// lower-case already. Closed tokens are lower-cased and compared exactly.
  /// Leaves in `token` what the matching scan left unclosed.
  Match search(std::string_view word, std::string& token) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace ilvea
