/*
 * Builds and reads the tree of pieces. text_piece() makes the leaves and join(), repeat() and
 * followed_by() combine them, each working out length, blank, head and tail from its parts when
 * the piece is made. spells() and closes_inside() lean on those stored values and read characters
 * only once the lengths agree. apart_from() rebuilds a tree through the same builders, so the
 * derived values come out anew for the copied text.
 */
#include "core/carried_token.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

using Kind = Piece::Kind;

// Operands are at most 2^62, so the sum is at most 2^63 and cannot wrap in 64 bits before min()
// caps it.
std::size_t add(std::size_t a, std::size_t b) { return std::min(a + b, kEndlessLength); }
std::size_t times(std::size_t a, std::size_t n) {
  if (a == 0 || n == 0) return 0;
  // Dividing first finds the overflow without multiplying; the zero test above keeps the division
  // valid.
  return n >= kEndlessLength / a ? kEndlessLength : std::min(a * n, kEndlessLength);
}

// A blankless piece too long for any word: only its length is kept.
const PiecePtr& endless() {
  static const PiecePtr piece = [] {
    auto p = std::make_shared<Piece>();
    p->kind = Kind::kEndless;
    p->length = kEndlessLength;
    return p;
  }();
  return piece;
}

bool same_text(const PiecePtr& a, const PiecePtr& b) {
  // Compares the range, not the piece's address, so two pieces made separately over one stretch
  // match. Equal characters elsewhere in the text do not.
  return a && b && a->kind == Kind::kText && b->kind == Kind::kText && a->held == b->held &&
         a->begin == b->begin && a->end == b->end;
}

// Compares the characters of `p` with word[at..), lower-cased, moving `at` on.
bool spells_at(const Piece* p, std::string_view word, std::size_t& at) {
  if (p == nullptr) return true;
  switch (p->kind) {
    case Kind::kText:
      for (std::size_t i = p->begin; i < p->end; ++i) {
        const char c = p->held->text[i];
        if (is_cut(c)) continue;
        // Nothing checks `at` against the end of `word`: spells() has already made sure that the
        // lengths agree. Only the piece's side is lowered, so `word` must come in lower case.
        if (lower(c) != word[at++]) return false;
      }
      return true;
    case Kind::kJoin:
      return spells_at(p->first.get(), word, at) && spells_at(p->second.get(), word, at);
    case Kind::kRepeat:
      for (std::size_t i = 0; i < p->count; ++i) {
        if (!spells_at(p->first.get(), word, at)) return false;
      }
      return true;
    case Kind::kEndless:
      return false;
  }
  return false;
}

}  // namespace

PiecePtr text_piece(const std::shared_ptr<const HeldText>& held, std::size_t begin, std::size_t end,
                    std::size_t cuts) {
  // A stretch of nothing but cuts is an empty part, hence null. For "ab." with one cut, 3 - 1
  // leaves length 2.
  if (end - begin == cuts) return nullptr;
  auto p = std::make_shared<Piece>();
  p->held = held;
  p->begin = begin;
  p->end = end;
  p->length = end - begin - cuts;
  const std::string_view text = std::string_view(held->text).substr(begin, end - begin);
  const std::size_t first = held->first_blank;
  if (first != npos && first >= begin && first < end) {
    // rfind() counts from `begin`, so it is added back. In "ab cd ef" the blanks are at 2 and 5:
    // head is [0, 2) "ab", tail is [6, 8) "ef". Neither range contains first_blank, so the
    // recursion ends there.
    const std::size_t last = begin + text.rfind(' ');
    p->blank = true;
    p->head = text_piece(held, begin, first);
    p->tail = text_piece(held, last + 1, end);
  }
  return p;
}

PiecePtr join(const PiecePtr& a, const PiecePtr& b) {
  if (!a) return b;
  if (!b) return a;
  const std::size_t length = add(a->length, b->length);
  const bool blank = a->blank || b->blank;
  // Only a blankless join may collapse to its length; one with a blank still needs its head and
  // tail for closes_inside().
  if (!blank && length == kEndlessLength) return endless();
  auto p = std::make_shared<Piece>();
  p->kind = Kind::kJoin;
  p->length = length;
  p->blank = blank;
  p->first = a;
  p->second = b;
  if (blank) {
    // A side without a blank runs on into its neighbour: "ab" joined with "cd ef" has head "abcd"
    // and tail "ef". These inner joins have no blank themselves, so they go no deeper.
    p->head = a->blank ? a->head : join(a, b->head);
    p->tail = b->blank ? b->tail : join(a->tail, b);
  }
  return p;
}

PiecePtr join(std::initializer_list<PiecePtr> parts) {
  PiecePtr joined;
  for (const PiecePtr& part : parts) joined = join(joined, part);
  return joined;
}

PiecePtr repeat(const PiecePtr& piece, std::size_t count) {
  if (!piece || count == 0) return nullptr;
  if (count == 1) return piece;
  const std::size_t length = times(piece->length, count);
  if (!piece->blank && length == kEndlessLength) return endless();
  auto p = std::make_shared<Piece>();
  p->kind = Kind::kRepeat;
  p->length = length;
  p->blank = piece->blank;
  p->first = piece;
  p->count = count;
  // The first copy gives the head and the last copy the tail: "a b" three times is "a ba ba b",
  // with head "a" and tail "b".
  p->head = piece->head;
  p->tail = piece->tail;
  return p;
}

PiecePtr followed_by(const PiecePtr& token, const PiecePtr& piece, std::size_t count) {
  if (!piece || count == 0) return token;
  if (same_text(token, piece)) return repeat(piece, count + 1);
  if (token && token->kind == Kind::kRepeat && same_text(token->first, piece)) {
    return repeat(piece, add(token->count, count));
  }
  if (token && token->kind == Kind::kJoin &&
      (same_text(token->second, piece) ||
       (token->second->kind == Kind::kRepeat && same_text(token->second->first, piece)))) {
    // Only the last part grows: "cd" "ab" followed by "ab" becomes "cd" and a repeat of 2. The
    // inner call meets one of the two cases above, so it recurses once.
    return join(token->first, followed_by(token->second, piece, count));
  }
  return join(token, repeat(piece, count));
}

namespace {

// apart_from() with the pieces made so far, so that what the token shares it
// still shares.
class Apart {
 public:
  explicit Apart(const HeldText* held) : held_(held) {}

  PiecePtr operator()(const PiecePtr& p) {
    if (!p || !reads_held(p.get())) return p;
    // Without this lookup a piece held twice would be rebuilt twice at each level, and the work
    // would double with the token's length.
    const auto made = made_.find(p.get());
    if (made != made_.end()) return made->second;
    PiecePtr apart;
    switch (p->kind) {
      case Kind::kText: {
        // Keyed by range alone, since only pieces reading held_ get here. Separate pieces over one
        // stretch share one copy, so same_text() still matches them.
        std::shared_ptr<const HeldText>& own = copies_[{p->begin, p->end}];
        if (!own) {
          auto copy = std::make_shared<HeldText>();
          copy->text = p->held->text.substr(p->begin, p->end - p->begin);
          // The text is set and scanned before the copy becomes const, because text_piece() reads
          // its first_blank next.
          copy->scan(copy->text, 0, copy->text.size());
          own = std::move(copy);
        }
        // The cuts are regained from the lengths: a copy "ab." of a piece of length 2 has 3 - 2 =
        // 1.
        apart = text_piece(own, 0, own->text.size(), own->text.size() - p->length);
        break;
      }
      case Kind::kJoin:
        apart = join((*this)(p->first), (*this)(p->second));
        break;
      case Kind::kRepeat:
        apart = repeat((*this)(p->first), p->count);
        break;
      case Kind::kEndless:
        apart = p;
        break;
    }
    made_.emplace(p.get(), apart);
    return apart;
  }

 private:
  // True iff a text piece under `p` reads held_.
  bool reads_held(const Piece* p) {
    if (p == nullptr) return false;
    const auto known = reads_.find(p);
    if (known != reads_.end()) return known->second;
    const bool reads = p->kind == Kind::kText
                           ? p->held.get() == held_
                           : reads_held(p->first.get()) || reads_held(p->second.get());
    reads_.emplace(p, reads);
    return reads;
  }

  const HeldText* held_;
  // The keys are bare pointers, valid because the caller's token keeps its pieces alive during the
  // one call this object serves.
  std::map<const Piece*, PiecePtr> made_;
  std::map<const Piece*, bool> reads_;
  std::map<std::pair<std::size_t, std::size_t>, std::shared_ptr<const HeldText>> copies_;
};

}  // namespace

PiecePtr apart_from(const PiecePtr& token, const HeldText* held) { return Apart(held)(token); }

bool spells(std::initializer_list<const PiecePtr*> parts, std::string_view word) {
  std::size_t length = 0;
  for (const PiecePtr* part : parts) length = add(length, length_of(*part));
  // Turns most words away without reading a character, and bounds the index in spells_at().
  if (length != word.size()) return false;
  std::size_t at = 0;
  for (const PiecePtr* part : parts) {
    if (!spells_at(part->get(), word, at)) return false;
  }
  return true;
}

bool closes_inside(const Piece* p, std::string_view word) {
  if (p == nullptr || !p->blank) return false;
  switch (p->kind) {
    case Kind::kText:
      // Only a result below the piece's end counts, as the held text may run on past it.
      return p->held->tokens.find(word) < p->end;
    case Kind::kJoin: {
      const PiecePtr& a = p->first;
      const PiecePtr& b = p->second;
      // The third test finds the token across the seam, which neither side sees whole: "x ab" and
      // "cd y" close "abcd". Both sides need a blank, one to open it and one to close it.
      return closes_inside(a.get(), word) || closes_inside(b.get(), word) ||
             (a->blank && b->blank && spells({&a->tail, &b->head}, word));
    }
    case Kind::kRepeat:
      // repeat() makes this kind only for two copies or more, so a seam exists, and one test
      // covers them all because they are alike.
      return closes_inside(p->first.get(), word) ||
             spells({&p->first->tail, &p->first->head}, word);
    case Kind::kEndless:
      return false;
  }
  return false;
}

void spell_out(const Piece* p, std::string& out) {
  if (p == nullptr) return;
  switch (p->kind) {
    case Kind::kText:
      for (std::size_t i = p->begin; i < p->end; ++i) {
        if (!is_cut(p->held->text[i])) out += p->held->text[i];
      }
      return;
    case Kind::kJoin:
      spell_out(p->first.get(), out);
      spell_out(p->second.get(), out);
      return;
    case Kind::kRepeat:
      // The cost follows the spelt length, not the number of pieces, so a small tree can write a
      // very long text.
      for (std::size_t i = 0; i < p->count; ++i) spell_out(p->first.get(), out);
      return;
    case Kind::kEndless:
      // An endless piece has kept no characters, so it adds nothing to `out`.
      return;
  }
}

}  // namespace ilvea
