#include "core/knowledge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "core/text.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

// Lengths of the carried token count up to this and stay there: no word is
// ever that long, and no fragment that long is ever spelt out.
constexpr std::size_t kEndless = std::size_t{1} << 62;
// The longest carried token that a said fragment spells out; a fragment opened
// by a longer one is said as held. Searches that say nothing can double the
// token at each word, and a reply spelling out more would take the window
// minutes to type and hundreds of megabytes to hold.
constexpr std::size_t kLongestSpelt = std::size_t{1} << 20;

std::size_t add(std::size_t a, std::size_t b) { return std::min(a + b, kEndless); }
std::size_t times(std::size_t a, std::size_t n) {
  if (a == 0 || n == 0) return 0;
  return n >= kEndless / a ? kEndless : std::min(a * n, kEndless);
}

bool is_cut(char c) { return c == ',' || c == '.'; }

const std::array<char, 256>& lower_table() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = to_lower_1252(static_cast<char>(b));
    return t;
  }();
  return table;
}

char lower(char c) { return lower_table()[static_cast<unsigned char>(c)]; }

// How far the searches for a comma or period look a byte at a time: a
// fragment is most often short.
constexpr std::size_t kNear = 128;

// The first comma or period of text[from, to), or `to`. Past the near bytes it
// looks in stretches that double, so that a far one costs a fast scan.
std::size_t first_cut(std::string_view text, std::size_t from, std::size_t to) {
  for (const std::size_t near = std::min(to, from + kNear); from < near; ++from) {
    if (is_cut(text[from])) return from;
  }
  for (std::size_t step = kNear; from < to; from += step, step *= 2) {
    const std::size_t end = to - from > step ? from + step : to;
    const auto* comma = static_cast<const char*>(std::memchr(text.data() + from, ',', end - from));
    const auto* period = static_cast<const char*>(std::memchr(text.data() + from, '.', end - from));
    if (comma != nullptr || period != nullptr) {
      const char* found = comma == nullptr    ? period
                          : period == nullptr ? comma
                                              : std::min(comma, period);
      return static_cast<std::size_t>(found - text.data());
    }
  }
  return to;
}

// One past the last comma or period of text[0, to), or 0.
std::size_t after_last_cut(std::string_view text, std::size_t to) {
  for (const std::size_t near = to > kNear ? to - kNear : 0; to > near; --to) {
    if (is_cut(text[to - 1])) return to;
  }
  for (std::size_t step = kNear; to > 0; step *= 2) {
    const std::size_t begin = to > step ? to - step : 0;
    std::size_t last = npos;
    for (std::size_t at = begin; (at = first_cut(text, at, to)) < to; ++at) last = at;
    if (last != npos) return last + 1;
    to = begin;
  }
  return 0;
}

std::size_t count_cuts(std::string_view span) {
  return static_cast<std::size_t>(std::count_if(span.begin(), span.end(), is_cut));
}

// The key of the token that `span` spells: lower-cased, its commas and periods
// left out.
void key_of(std::string_view span, std::string& key) {
  key.clear();
  for (const char c : span) {
    if (!is_cut(c)) key += lower(c);
  }
}

std::uint64_t hash_of(std::string_view key) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = key.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (at < key.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, key.data() + at, key.size() - at);
    hash = (hash ^ word) * kMultiplier;
  }
  hash ^= hash >> 32;
  hash *= kMultiplier;
  return hash ^ (hash >> 29);
}

// Distinct keys of tokens, each with the blank that first closes it.
class TokenTable {
 public:
  /// Records `closing` for `key` unless the key is there.
  void insert(std::string_view key, std::size_t closing) {
    if (2 * (ends_.size() + 1) > slots_.size()) grow();
    const std::size_t slot = slot_of(key, hash_of(key));
    if (slots_[slot] != 0) return;
    keys_ += key;
    ends_.push_back(keys_.size());
    closes_.push_back(closing);
    slots_[slot] = static_cast<std::uint32_t>(ends_.size());
  }
  /// Records every key of `other` not yet here, its closing moved by `offset`.
  void insert_all(const TokenTable& other, std::size_t offset) {
    for (std::size_t entry = 0; entry < other.ends_.size(); ++entry) {
      insert(other.key(entry), other.closes_[entry] + offset);
    }
  }
  /// The closing blank recorded for `word`, lower-case, or npos.
  std::size_t find(std::string_view word) const {
    if (slots_.empty() || std::any_of(word.begin(), word.end(), is_cut)) return npos;
    const std::size_t entry = slots_[slot_of(word, hash_of(word))];
    return entry == 0 ? npos : closes_[entry - 1];
  }

 private:
  std::string_view key(std::size_t entry) const {
    const std::size_t begin = entry == 0 ? 0 : ends_[entry - 1];
    return std::string_view(keys_).substr(begin, ends_[entry] - begin);
  }
  std::size_t slot_of(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (slots_[slot] != 0 && this->key(slots_[slot] - 1) != key) slot = (slot + 1) & mask;
    return slot;
  }
  void grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    for (std::size_t entry = 0; entry < ends_.size(); ++entry) {
      slots_[slot_of(key(entry), hash_of(key(entry)))] = static_cast<std::uint32_t>(entry + 1);
    }
  }

  std::string keys_;                  // the keys back to back
  std::vector<std::size_t> ends_;     // where each key ends in keys_
  std::vector<std::size_t> closes_;   // the closing blank of each key
  std::vector<std::uint32_t> slots_;  // open addressing: entry + 1, or 0 when free
};

// What the index knows of a text: its tokens after its first blank, its
// blanks, its commas and periods.
struct TextIndex {
  TokenTable tokens;
  std::size_t first_blank = npos;
  std::size_t last_blank = npos;
  std::size_t last_cut = npos;
  std::size_t cuts = 0;

  // Takes in text[from, to), which follows what is indexed already.
  void scan(std::string_view text, std::size_t from, std::size_t to) {
    // Locals, not members, in the loops: their stores of characters could alias them.
    const char* const lowered = lower_table().data();
    std::size_t first = first_blank;
    std::size_t last = last_blank;
    std::size_t cut = last_cut;
    std::size_t count = cuts;
    std::string key;
    if (last != npos) key_of(text.substr(last + 1, from - last - 1), key);
    for (std::size_t at = from; at < to;) {
      const void* found = std::memchr(text.data() + at, ' ', to - at);
      const std::size_t blank =
          found == nullptr
              ? to
              : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
      // The stretch up to the blank: its cuts, and the rest of a key. No key is
      // gathered before the first blank: that token is not indexed.
      const std::size_t size = key.size();
      if (last != npos) key.resize(size + blank - at);
      char* out = key.data() + size;
      for (std::size_t i = at; i < blank; ++i) {
        const char c = text[i];
        if (is_cut(c)) {
          ++count;
          cut = i;
        } else if (last != npos) {
          *out++ = lowered[static_cast<unsigned char>(c)];
        }
      }
      if (last != npos) key.resize(static_cast<std::size_t>(out - key.data()));
      if (blank == to) break;
      if (last != npos) {
        tokens.insert(key, blank);
      } else {
        first = blank;
      }
      last = blank;
      key.clear();
      at = blank + 1;
    }
    first_blank = first;
    last_blank = last;
    last_cut = cut;
    cuts = count;
  }
};

}  // namespace

struct Knowledge::Held : TextIndex {
  std::string text;  // S
};

// ---------------------------------------------------------------------------
// The pieces of the carried token.
//
// A piece is never empty (an empty part is a null pointer) and never changes.
// A piece with a blank knows the parts before its first and after its last
// blank; every token closed by its later blanks lies wholly inside it.

struct Knowledge::Piece {
  enum class Kind { kText, kJoin, kRepeat, kEndless };
  Kind kind = Kind::kText;
  std::size_t length = 0;  // counted up to kEndless
  bool blank = false;
  // kText: held->text[begin, end) without its commas and periods. One with a
  // blank holds neither, and no blank of held->text lies before it.
  std::shared_ptr<const Held> held;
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

namespace {

using Piece = Knowledge::Piece;
using PiecePtr = Knowledge::PiecePtr;
using Kind = Piece::Kind;

// A blankless piece too long for any word: only its length is kept.
const PiecePtr& endless() {
  static const PiecePtr piece = [] {
    auto p = std::make_shared<Piece>();
    p->kind = Kind::kEndless;
    p->length = kEndless;
    return p;
  }();
  return piece;
}

std::size_t length_of(const PiecePtr& p) { return p ? p->length : 0; }

// held->text[begin, end) with `cuts` commas and periods left out.
PiecePtr text_piece(const std::shared_ptr<const Knowledge::Held>& held, std::size_t begin,
                    std::size_t end, std::size_t cuts = 0) {
  if (end - begin == cuts) return nullptr;
  auto p = std::make_shared<Piece>();
  p->held = held;
  p->begin = begin;
  p->end = end;
  p->length = end - begin - cuts;
  const std::string_view text = std::string_view(held->text).substr(begin, end - begin);
  const std::size_t first = held->first_blank;
  if (first != npos && first >= begin && first < end) {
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
  if (!blank && length == kEndless) return endless();
  auto p = std::make_shared<Piece>();
  p->kind = Kind::kJoin;
  p->length = length;
  p->blank = blank;
  p->first = a;
  p->second = b;
  if (blank) {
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
  if (!piece->blank && length == kEndless) return endless();
  auto p = std::make_shared<Piece>();
  p->kind = Kind::kRepeat;
  p->length = length;
  p->blank = piece->blank;
  p->first = piece;
  p->count = count;
  p->head = piece->head;
  p->tail = piece->tail;
  return p;
}

bool same_text(const PiecePtr& a, const PiecePtr& b) {
  return a && b && a->kind == Kind::kText && b->kind == Kind::kText && a->held == b->held &&
         a->begin == b->begin && a->end == b->end;
}

// `token` followed by `count` copies of `piece`, counting on a repeat of it at
// the end of `token`.
PiecePtr followed_by(const PiecePtr& token, const PiecePtr& piece, std::size_t count) {
  if (!piece || count == 0) return token;
  if (same_text(token, piece)) return repeat(piece, count + 1);
  if (token && token->kind == Kind::kRepeat && same_text(token->first, piece)) {
    return repeat(piece, add(token->count, count));
  }
  if (token && token->kind == Kind::kJoin &&
      (same_text(token->second, piece) ||
       (token->second->kind == Kind::kRepeat && same_text(token->second->first, piece)))) {
    return join(token->first, followed_by(token->second, piece, count));
  }
  return join(token, repeat(piece, count));
}

// Compares the characters of `p` with word[at..), lower-cased, moving `at` on.
bool spells_at(const Piece* p, std::string_view word, std::size_t& at) {
  if (p == nullptr) return true;
  switch (p->kind) {
    case Kind::kText:
      for (std::size_t i = p->begin; i < p->end; ++i) {
        const char c = p->held->text[i];
        if (is_cut(c)) continue;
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

// True iff the parts one after the other, lower-cased, are `word`.
bool spells(std::initializer_list<const PiecePtr*> parts, std::string_view word) {
  std::size_t length = 0;
  for (const PiecePtr* part : parts) length = add(length, length_of(*part));
  if (length != word.size()) return false;
  std::size_t at = 0;
  for (const PiecePtr* part : parts) {
    if (!spells_at(part->get(), word, at)) return false;
  }
  return true;
}

// True iff a token closed by a blank of `p` after its first one is `word`.
bool closes_inside(const Piece* p, std::string_view word) {
  if (p == nullptr || !p->blank) return false;
  switch (p->kind) {
    case Kind::kText:
      return p->held->tokens.find(word) < p->end;
    case Kind::kJoin: {
      const PiecePtr& a = p->first;
      const PiecePtr& b = p->second;
      return closes_inside(a.get(), word) || closes_inside(b.get(), word) ||
             (a->blank && b->blank && spells({&a->tail, &b->head}, word));
    }
    case Kind::kRepeat:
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
      for (std::size_t i = 0; i < p->count; ++i) spell_out(p->first.get(), out);
      return;
    case Kind::kEndless:
      return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading.

Knowledge::Knowledge() : held_(std::make_shared<Held>()) {}

std::size_t Knowledge::size() const { return held_->text.size(); }

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Shares of at least this many bytes; a smaller text is taken by one thread.
constexpr std::size_t kSmallestShare = std::size_t{1} << 20;

// The index takes shares of at least this many bytes.
constexpr std::size_t kSmallestIndexShare = std::size_t{8} << 20;

// Shares of at most this many bytes, so that a position inside one fits in 32 bits.
constexpr std::size_t kLargestShare = std::size_t{1} << 31;

std::size_t share_count(std::size_t bytes) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted =
      std::clamp<std::size_t>(bytes / kSmallestShare, 1, std::min<std::size_t>(cores, 8));
  return std::max(wanted, bytes / kLargestShare + 1);
}

// Where share `i` of `count` shares of `size` bytes begins.
std::size_t share_begin(std::size_t size, std::size_t count, std::size_t i) {
  return i == count ? size : i * (size / count);
}

// Runs work(i) for every share i, side by side, the calling thread among them.
template <typename Work>
void side_by_side(std::size_t count, const Work& work) {
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < count; ++i) workers.emplace_back(work, i);
  work(0);
  for (std::thread& worker : workers) worker.join();
}

// One share of the file's bytes at a load: its line ends dropped in place, and
// where its lines start, counted from the start of what it keeps.
struct LineShare {
  std::size_t begin = 0;  // the share is bytes[begin, end)
  std::size_t end = 0;
  bool line_open = false;  // the bytes before it leave a line open
  std::size_t kept = 0;    // bytes kept, now at bytes[begin, begin + kept)
  std::vector<std::uint32_t> line_starts;

  void run(char* bytes) {
    // Locals, not members, in the loop: its stores of characters could alias them.
    char* const out = bytes + begin;
    std::size_t count = 0;
    bool open = line_open;
    const auto next = [&](std::size_t at, char c) {
      const void* found = std::memchr(bytes + at, c, end - at);
      return found == nullptr ? end
                              : static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    };
    std::size_t next_cr = next(begin, '\r');
    std::size_t next_lf = next(begin, '\n');
    for (std::size_t in = begin; in < end;) {
      const std::size_t stop = std::min(next_cr, next_lf);
      if (stop > in) {
        if (!open) line_starts.push_back(static_cast<std::uint32_t>(count));
        open = true;
        std::memmove(out + count, bytes + in, stop - in);
        count += stop - in;
      }
      if (stop == end) break;
      open = false;
      in = stop + 1;
      if (next_cr == stop) next_cr = next(in, '\r');
      if (next_lf == stop) next_lf = next(in, '\n');
    }
    kept = count;
  }
};

// Indexes all of `held`'s text, in shares side by side that then join in order.
void index_all(Knowledge::Held& held) {
  const std::string_view text(held.text);
  // On every core, in shares of at least kSmallestIndexShare: each share's
  // table holds the words it meets, so that with larger shares the tables
  // together stay small beside the text.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::clamp<std::size_t>(text.size() / kSmallestIndexShare, 1, cores);
  std::vector<TextIndex> parts(count);
  side_by_side(count, [&](std::size_t i) {
    const std::size_t begin = share_begin(text.size(), count, i);
    const std::size_t end = share_begin(text.size(), count, i + 1);
    parts[i].scan(text.substr(begin, end - begin), 0, end - begin);
  });
  std::string key;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = share_begin(text.size(), count, i);
    const TextIndex& part = parts[i];
    if (part.first_blank != npos) {
      // The token that the share's first blank closes began in the shares before.
      const std::size_t blank = at + part.first_blank;
      if (held.last_blank != npos) {
        key_of(text.substr(held.last_blank + 1, blank - held.last_blank - 1), key);
        held.tokens.insert(key, blank);
      } else {
        held.first_blank = blank;
      }
      held.tokens.insert_all(part.tokens, at);
      held.last_blank = at + part.last_blank;
    }
    if (part.last_cut != npos) held.last_cut = at + part.last_cut;
    held.cuts += part.cuts;
    parts[i] = {};
  }
}

}  // namespace

Knowledge::~Knowledge() { ready(); }

void Knowledge::ready() const {
  if (indexing_.joinable()) indexing_.join();
}

void Knowledge::load(std::string file_bytes) {
  ready();
  held_ = std::make_shared<Held>();
  Held& held = *held_;
  held.text = std::move(file_bytes);
  line_starts_.clear();
  line_wraps_.clear();
  cut_end_ = 0;
  p_first_blank_ = npos;
  p_last_blank_ = npos;
  p_cuts_ = 0;
  lead_cuts_ = 0;
  tail_cuts_ = 0;

  // The line ends go in shares side by side; then the kept bytes close up and
  // the shares' lines join in file order.
  char* const bytes = held.text.data();
  const std::size_t size = held.text.size();
  line_open_ = size > 0 && !is_line_end(bytes[size - 1]);
  std::vector<LineShare> shares(share_count(size));
  for (std::size_t i = 0; i < shares.size(); ++i) {
    shares[i].begin = share_begin(size, shares.size(), i);
    shares[i].end = share_begin(size, shares.size(), i + 1);
    shares[i].line_open = shares[i].begin > 0 && !is_line_end(bytes[shares[i].begin - 1]);
  }
  side_by_side(shares.size(), [&](std::size_t i) { shares[i].run(bytes); });
  std::size_t lines = 0;
  for (const LineShare& share : shares) lines += share.line_starts.size();
  // Room for the lines that a run learns, which costs no memory until used.
  line_starts_.reserve(lines + lines / 8 + 1024);
  std::size_t at = 0;
  for (LineShare& share : shares) {
    if (at != share.begin) std::memmove(bytes + at, bytes + share.begin, share.kept);
    for (const std::uint32_t start : share.line_starts) add_line_start(at + start);
    share.line_starts = {};
    at += share.kept;
  }
  held.text.resize(at);

  // A large text is indexed while the program goes on; what needs the index
  // waits for it.
  if (at < kSmallestShare) {
    index_all(held);
    index_new_text();
  } else {
    indexing_ = std::thread([this] {
      index_all(*held_);
      index_new_text();
    });
  }
}

void Knowledge::append(std::string_view file_bytes) {
  ready();
  const std::size_t from = held_->text.size();
  held_->text += file_bytes;
  take_lines(from);
  held_->scan(held_->text, from, held_->text.size());
  index_new_text();
}

void Knowledge::add_line_start(std::size_t start) {
  while (line_wraps_.size() < (start >> 32)) line_wraps_.push_back(line_starts_.size());
  line_starts_.push_back(static_cast<std::uint32_t>(start));
}

std::string_view Knowledge::line(std::size_t i) const {
  const auto start = [&](std::size_t n) {
    const auto wraps = std::upper_bound(line_wraps_.begin(), line_wraps_.end(), n);
    return (static_cast<std::size_t>(wraps - line_wraps_.begin()) << 32) | line_starts_[n];
  };
  const std::size_t begin = start(i);
  const std::size_t end = i + 1 < line_starts_.size() ? start(i + 1) : held_->text.size();
  return std::string_view(held_->text).substr(begin, end - begin);
}

// Drops the line ends from the raw file bytes at text[from..), in place, and
// notes where each non-empty line starts.
void Knowledge::take_lines(std::size_t from) {
  std::string& text = held_->text;
  std::size_t out = from;
  for (std::size_t in = from; in < text.size(); ++in) {
    const char c = text[in];
    if (is_line_end(c)) {
      line_open_ = false;
      continue;
    }
    if (!line_open_) {
      add_line_start(out);
      line_open_ = true;
    }
    text[out++] = c;
  }
  text.resize(out);
}

// Moves P to the last cut of the held text and makes the pieces that searches
// take from it.
void Knowledge::index_new_text() {
  const Held& held = *held_;
  const std::string_view text(held.text);
  if (held.last_cut != npos && held.last_cut + 1 > cut_end_) {
    const std::size_t end = held.last_cut + 1;
    const std::size_t added_cuts = held.cuts - p_cuts_;
    if (p_first_blank_ == npos && held.first_blank < end) {
      // P had no blank: its first one lies after the former cut.
      p_first_blank_ = held.first_blank;
      lead_cuts_ = p_cuts_ + count_cuts(text.substr(cut_end_, p_first_blank_ - cut_end_));
    } else if (p_first_blank_ == npos) {
      lead_cuts_ += added_cuts;
    }
    // The last blank between the former cut and the new one.
    std::size_t last = npos;
    if (held.last_blank != npos && held.last_blank >= cut_end_) {
      last = held.last_blank < end ? held.last_blank : text.substr(0, end).rfind(' ');
      if (last != npos && last < cut_end_) last = npos;
    }
    if (last != npos) {
      p_last_blank_ = last;
      tail_cuts_ = count_cuts(text.substr(p_last_blank_ + 1, end - p_last_blank_ - 1));
    } else {
      tail_cuts_ += added_cuts;
    }
    cut_end_ = end;
    p_cuts_ = held.cuts;
  }

  if (p_first_blank_ != npos) {
    lead_ = text_piece(held_, 0, p_first_blank_, lead_cuts_);
    tail_ = text_piece(held_, p_last_blank_ + 1, cut_end_, tail_cuts_);
  } else {
    lead_ = text_piece(held_, 0, cut_end_, lead_cuts_);
    tail_ = nullptr;
  }
  rest_ = text_piece(held_, cut_end_, text.size());
  whole_ = cut_end_ == 0 ? text_piece(held_, 0, text.size()) : nullptr;
  settled_ = false;
}

// ---------------------------------------------------------------------------
// Searching.

// The fragment that holds the closing blank at `closing` of the held text, or
// at npos for a blank of the carried token, which opens the first fragment.
Knowledge::Match Knowledge::said(std::size_t closing, bool with_fragment) const {
  if (!with_fragment) return {true, {}};
  const std::string& text = held_->text;
  const std::size_t begin = closing == npos ? 0 : after_last_cut(text, closing);
  const std::size_t end = first_cut(text, begin, text.size());
  const std::string_view held = std::string_view(text).substr(begin, end - begin);
  if (begin != 0 || !carried_ || length_of(carried_) > kLongestSpelt) return {true, held};
  // Opened by the carried token, spelt out before it.
  said_.clear();
  said_.reserve(length_of(carried_) + held.size());
  spell_out(carried_.get(), said_);
  said_ += held;
  return {true, said_};
}

KnowledgeStore::Match Knowledge::search(std::string_view word, bool with_fragment) {
  ready();
  // No comma or period: no fragment, and the cut only grows the token.
  if (cut_end_ == 0) {
    token_ = followed_by(token_, whole_, 1);
    settled_ = whole_ == nullptr;
    return {};
  }
  carried_ = std::move(token_);
  const bool carried_blank = carried_ && carried_->blank;

  // No blank in any fragment: no token is closed, and both scans run the
  // fragments on into the token after what the cut left.
  if (p_first_blank_ == npos && !carried_blank) {
    token_ = join({rest_, carried_, lead_, carried_, lead_});
    settled_ = token_ == carried_;
    carried_.reset();
    return {};
  }

  // What the first scan leaves: what follows the last blank of the fragments.
  const PiecePtr left = p_first_blank_ != npos ? tail_ : join(carried_->tail, lead_);

  // The tokens that the carried token takes part in, in the order of the scan.
  Match match;
  if (carried_blank) {
    if (spells({&left, &carried_->head}, word) || closes_inside(carried_.get(), word)) {
      match = said(npos, with_fragment);
    } else if (p_first_blank_ != npos && spells({&carried_->tail, &lead_}, word)) {
      match = said(p_first_blank_, with_fragment);
    }
  } else if (spells({&left, &carried_, &lead_}, word)) {
    match = said(p_first_blank_, with_fragment);
  }
  // Every later token is closed where the index says.
  if (!match.found && p_first_blank_ != npos) {
    const std::size_t closing = held_->tokens.find(word);
    if (closing < cut_end_) match = said(closing, with_fragment);
  }
  token_ = left;
  settled_ = p_first_blank_ != npos;
  carried_.reset();
  return match;
}

KnowledgeStore::Match Knowledge::peek(std::string_view word) {
  ready();
  const PiecePtr kept = token_;
  const bool was_settled = settled_;
  Match match = search(word, true);
  token_ = kept;
  settled_ = was_settled;
  return match;
}

std::string Knowledge::carried() const {
  ready();
  std::string out;
  out.reserve(length_of(token_));
  spell_out(token_.get(), out);
  return out;
}

void Knowledge::carry(std::string_view token) {
  ready();
  auto held = std::make_shared<Held>();
  held->text = token;
  held->scan(held->text, 0, token.size());
  token_ = text_piece(held, 0, token.size(), count_cuts(token));
  settled_ = false;
}

bool Knowledge::settled() const {
  ready();
  return settled_;
}

bool Knowledge::finds_nothing() const {
  ready();
  if (cut_end_ == 0) return true;
  const bool rest_blank = held_->last_blank != npos && held_->last_blank >= cut_end_;
  return p_first_blank_ == npos && !(token_ && token_->blank) && !rest_blank;
}

void Knowledge::pass(std::size_t searches) {
  ready();
  if (cut_end_ == 0) {
    token_ = followed_by(token_, whole_, searches);
    settled_ = whole_ == nullptr;
    return;
  }
  for (std::size_t i = 0; i < searches && !settled_; ++i) search({}, false);
}

}  // namespace ilvea
