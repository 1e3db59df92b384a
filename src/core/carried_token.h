// The carried token, kept exactly however long it grows, as a small tree of
// shared pieces: stretches of held text, joins and repeats.
//
// A piece is never empty (an empty part is a null pointer) and never changes,
// so pieces are shared freely: a token that holds another twice holds one
// pointer to it twice. A piece with a blank knows the parts before its first
// and after its last blank; every token closed by its later blanks lies wholly
// inside it. A search looks only at a token's length, its blanks and the parts
// next to them, never copies it, and spells it out only to say a fragment that
// it opens.
//
// Worked example. Knowledge of one line "ab.cd": S = "ab.cd", P = "ab." (up to
// the last comma or period), what follows P is "cd"; no blank anywhere. Pieces
// of the held text leave its commas and periods out:
//   lead = text[0, 3) = "ab"        rest = text[3, 5) = "cd"
// With no blank, no token is closed: a search runs the fragments on into the
// token after what the cut left, once for each of its two scans:
//   after search 1, from the empty token:
//     T1 = join(join(rest, lead), lead)              "cdabab"              3 pieces
//   after search 2:
//     T2 = join(join(join(join(rest, T1), lead), T1), lead)
//        = "cd" "cdabab" "ab" "cdabab" "ab"          "cdcdabababcdababab"  4 more
// T2 holds T1 twice by one pointer: the length doubles at every search, the
// pieces grow by four. Past 2^62 characters a blankless token is only its
// length: no word is that long.
//
// Knowledge without a comma or period, "ab": every search only appends S to
// the token, and followed_by() counts the copies instead of joining them:
//   after search 1: text[0, 2)                          "ab"
//   after search 2: repeat(text[0, 2), 2)               "abab"
//   after search n: repeat(text[0, 2), n)               one piece, however large n
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/token_index.h"

namespace ilvea {

/// Lengths of the carried token count up to this and stay there: no word is
/// ever that long, and no fragment that long is ever spelt out.
inline constexpr std::size_t kEndlessLength = std::size_t{1} << 62;

struct Piece;
using PiecePtr = std::shared_ptr<const Piece>;

/// A part of the carried token.
struct Piece {
  enum class Kind { kText, kJoin, kRepeat, kEndless };
  Kind kind = Kind::kText;
  std::size_t length = 0;  // counted up to kEndlessLength
  bool blank = false;
  // kText: held->text[begin, end) without its commas and periods. One with a
  // blank holds neither, and no blank of held->text lies before it.
  std::shared_ptr<const HeldText> held;
  std::size_t begin = 0;
  std::size_t end = 0;
  // kJoin: first, then second. kRepeat: first, `count` times.
  PiecePtr first;
  PiecePtr second;
  std::size_t count = 0;
  // With a blank: what comes before the first blank and after the last one.
  PiecePtr head;
  PiecePtr tail;
};

inline std::size_t length_of(const PiecePtr& p) { return p ? p->length : 0; }

/// held->text[begin, end) with `cuts` commas and periods left out.
PiecePtr text_piece(const std::shared_ptr<const HeldText>& held, std::size_t begin, std::size_t end,
                    std::size_t cuts = 0);
/// `a` then `b`.
PiecePtr join(const PiecePtr& a, const PiecePtr& b);
/// The parts one after the other.
PiecePtr join(std::initializer_list<PiecePtr> parts);
/// `piece` `count` times.
PiecePtr repeat(const PiecePtr& piece, std::size_t count);
/// `token` followed by `count` copies of `piece`, counting on a repeat of it at
/// the end of `token`.
PiecePtr followed_by(const PiecePtr& token, const PiecePtr& piece, std::size_t count);

/// `token` with every stretch of `held`'s text that it reads copied into a
/// held text of its own: the same token, sharing nothing with `held`, so that
/// `held` can change under it.
PiecePtr apart_from(const PiecePtr& token, const HeldText* held);

/// True iff the parts one after the other, lower-cased, are `word`.
bool spells(std::initializer_list<const PiecePtr*> parts, std::string_view word);
/// True iff a token closed by a blank of `p` after its first one is `word`.
bool closes_inside(const Piece* p, std::string_view word);
/// Appends the characters of `p` to `out`.
void spell_out(const Piece* p, std::string& out);

}  // namespace ilvea
