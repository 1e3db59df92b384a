// Forgotten sentences: which lines of the knowledge file Ilvea leaves out.
//
// The knowledge file is never rewritten. Forgetting appends a record to a file
// of its own beside it; each record names one line of the knowledge file by its
// number among the file's non-empty lines (from 0, the oldest), its length and
// a hash of its bytes, so that the record is checked against the text each time
// the file is read:
//
//   dimenticata 17 19 0f3a9c0d5e7b1a22\r\n     the line is forgotten
//   ripristinata 17 19 0f3a9c0d5e7b1a22\r\n    the same line is back
//
// The records hold no text of the sentence: it stays where the user taught it.
// Later records win; forgetting a forgotten line again, or restoring one that
// is not forgotten, changes nothing. A line that no longer matches at its
// number (another program edited the file) is looked for by its length and
// hash among the other lines; a record that matches no line is left aside.
// Every line is forgotten on its own: a sentence taught twice is two lines.
// Lines that do not read as a record (a torn tail, an edit by hand) are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ilvea {

/// A record's name for one line of the knowledge file.
struct LineKey {
  std::uint64_t line = 0;    // its number among the file's non-empty lines
  std::uint64_t length = 0;  // its bytes, without the line end
  std::uint64_t hash = 0;    // line_hash of its bytes
  bool operator==(const LineKey&) const = default;
};

/// A forgotten line as the knowledge file holds it now.
struct ForgottenLine {
  LineKey key;             // as recorded
  std::uint64_t line = 0;  // where the file holds it now
  std::string text;        // its bytes
  // Where it begins, and where the line end after it ends, in the bytes
  // find_forgotten found it in; 0 for a line forgotten since.
  std::size_t begin = 0;
  std::size_t after = 0;
};

/// The hash that records give a line's bytes.
std::uint64_t line_hash(std::string_view text);

/// The record that forgets (or, with `forget` false, restores) `key`.
std::string forget_record(const LineKey& key, bool forget);

/// The keys that the records of `records` leave forgotten, in the order in
/// which they were first forgotten.
std::vector<LineKey> forgotten_keys(std::string_view records);

/// Finds the lines of the knowledge file's bytes that `keys` name: each at its
/// number when it matches there, else at the first other line of its length and
/// hash not taken by another key. Sorted by where the file holds them.
std::vector<ForgottenLine> find_forgotten(std::string_view file_bytes,
                                          const std::vector<LineKey>& keys);

/// Takes out of the knowledge file's bytes the lines `forgotten` (as
/// find_forgotten found them in these bytes) and the line end after each: the
/// file as if those lines had never been written.
void remove_lines(std::string* file_bytes, const std::vector<ForgottenLine>& forgotten);

}  // namespace ilvea
