// The index of the held text: for each token after the text's first blank,
// lower-cased with its commas and periods left out, the blank that first
// closes it; and where the text's blanks, commas and periods lie.
//
// The held lines are read back to back, so the last token of a line runs on
// into the first of the next; a token is closed by the blank after it. The
// token before the first blank is not indexed: it joins the carried token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/held_bytes.h"

namespace ilvea {

inline bool is_cut(char c) { return c == ',' || c == '.'; }

/// `c` lower-cased as the search compares it.
char lower(char c);
/// The table lower() reads, for loops that lower many characters.
const char* lower_table();

/// The key of the token that `span` spells: lower-cased, its commas and
/// periods left out.
void key_of(std::string_view span, std::string& key);

std::size_t count_cuts(std::string_view span);

/// Distinct keys of tokens, each with the blank that first closes it and how
/// many blanks close one.
class TokenTable {
 public:
  /// Counts past this stay there.
  static constexpr std::uint32_t kMany = UINT32_MAX;

  /// Records `times` closings of `key`, the first at `closing`, unless an
  /// earlier one is recorded.
  void insert(std::string_view key, std::size_t closing, std::uint32_t times = 1);
  /// Records the keys of `other`, their closings moved by `offset`.
  void insert_all(const TokenTable& other, std::size_t offset);
  /// The closing blank recorded for `word`, lower-case, or npos.
  std::size_t find(std::string_view word) const;
  /// How many blanks close a token of `key`.
  std::uint32_t count(std::string_view key) const;
  /// One closing of `key`, which is there, is gone.
  void drop(std::string_view key);
  /// Records `closing` as the first of `key`, which is there; npos for none.
  /// A key once met keeps its entry.
  void assign(std::string_view key, std::size_t closing);
  /// Moves every closing after `after` by `added` bytes on and `removed` back.
  void move_after(std::size_t after, std::size_t added, std::size_t removed);

 private:
  std::string_view key(std::size_t entry) const;
  std::size_t slot_of(std::string_view key, std::uint64_t hash) const;
  /// The entry of `key` + 1, or 0.
  std::uint32_t entry_of(std::string_view key) const;
  void grow();

  friend struct KeptTable;  // reads and writes the arrays as they are (kept_index.h)

  std::string keys_;                   // the keys back to back
  std::vector<std::size_t> ends_;      // where each key ends in keys_
  std::vector<std::size_t> closes_;    // the closing blank of each key
  std::vector<std::uint32_t> counts_;  // the blanks that close each key, up to kMany
  std::vector<std::uint32_t> slots_;   // open addressing: entry + 1, or 0 when free
};

/// What the index knows of a text: its tokens after its first blank, its
/// blanks, its commas and periods. Positions are offsets in the text.
struct TextIndex {
  TokenTable tokens;
  std::size_t first_blank = std::string::npos;
  std::size_t last_blank = std::string::npos;
  std::size_t last_cut = std::string::npos;
  std::size_t cuts = 0;

  /// Takes in text[from, to), which follows what is indexed already.
  void scan(std::string_view text, std::size_t from, std::size_t to);
  /// Takes in `share`, the index of text[at, ...) scanned on its own, which
  /// follows what is indexed already: the token that the share's first blank
  /// closes began before the share, and is keyed from `text`, the whole text.
  void join_share(const TextIndex& share, std::size_t at, std::string_view text);
};

/// A text with its index; the carried token's pieces share it.
struct HeldText : TextIndex {
  HeldBytes text;

  /// Replaces text[begin, end) with `added`, and the index with the index of
  /// the new text, without scanning all of it again.
  void replace(std::size_t begin, std::size_t end, std::string_view added);
};

}  // namespace ilvea
