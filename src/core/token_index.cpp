#include "core/token_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/knowledge_load.h"
#include "core/text.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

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
  // The last one to seven bytes, in loads of a fixed size: a copy of a
  // varying size into the word makes its load wait.
  if (const std::size_t rest = key.size() - at; rest > 0) {
    const char* const tail = key.data() + at;
    std::uint64_t word = 0;
    if (rest >= 4) {
      std::uint32_t first = 0;
      std::uint32_t last = 0;
      std::memcpy(&first, tail, 4);
      std::memcpy(&last, tail + rest - 4, 4);
      word = first | std::uint64_t{last} << 32;
    } else {
      word = static_cast<unsigned char>(tail[0]) |
             std::uint64_t{static_cast<unsigned char>(tail[rest / 2])} << 8 |
             std::uint64_t{static_cast<unsigned char>(tail[rest - 1])} << 16;
    }
    hash = (hash ^ word) * kMultiplier;
  }
  hash ^= hash >> 32;
  hash *= kMultiplier;
  return hash ^ (hash >> 29);
}

// Calls each(blank, token) for every blank of text[from, to) with the token
// it closes, `prev` being the blank before `from`; the first blank of the text
// (no blank before it) closes nothing that is indexed. Stops when each returns
// false.
template <typename Each>
void each_closing(std::string_view text, std::size_t prev, std::size_t from, std::size_t to,
                  const Each& each) {
  for (std::size_t at = from; at < to;) {
    const void* found = std::memchr(text.data() + at, ' ', to - at);
    if (found == nullptr) return;
    const auto blank = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (prev != npos && !each(blank, text.substr(prev + 1, blank - prev - 1))) return;
    prev = blank;
    at = blank + 1;
  }
}

// The next blank at or after `from`, or npos.
std::size_t blank_from(std::string_view text, std::size_t from) {
  if (from >= text.size()) return npos;
  const void* found = std::memchr(text.data() + from, ' ', text.size() - from);
  return found == nullptr ? npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The remaining text is looked through in shares side by side past this size.
constexpr std::size_t kSmallestLookShare = std::size_t{4} << 20;

// The highest bit of byte i set iff t[i] is a blank, for i from 0 to 7.
std::uint64_t blanks_in(const char* t) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(t[i]);
  const std::uint64_t x = word ^ 0x2020202020202020ull;  // blanks become zero bytes
  // Byte by byte without carries: its highest bit set iff the byte is not zero.
  const std::uint64_t nonzero = ((x & kLows) + kLows) | x;
  return ~(nonzero | kLows);
}

// The next blank of t[from, to), or `to`; eight bytes at a time, as tokens are
// short and a call of memchr per token would cost more than the token.
std::size_t next_blank(const char* t, std::size_t from, std::size_t to) {
  std::size_t at = from;
  for (; at + 8 <= to; at += 8) {
    if (const std::uint64_t blanks = blanks_in(t + at); blanks != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(blanks) / 8);
    }
  }
  while (at < to && t[at] != ' ') ++at;
  return at;
}

// Which tokens may have one of the keys not found yet, by their first two
// characters: a token of one of them is then spelt out and compared.
class KeyFilter {
 public:
  explicit KeyFilter(const std::vector<std::string>& keys) : keys_(keys) {}

  void leave_out(const std::vector<std::size_t>& found) {
    std::fill(pairs_.begin(), pairs_.end(), 0);
    singles_.fill(false);
    opens_.fill(false);
    std::array<bool, 256> firsts{};
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      if (found[k] != npos) continue;
      const std::string& key = keys_[k];
      if (key.empty()) {
        opens_[' '] = true;
        continue;
      }
      firsts[static_cast<unsigned char>(key[0])] = true;
      if (key.size() == 1) {
        singles_[static_cast<unsigned char>(key[0])] = true;
      } else {
        pairs_[pair(key[0], key[1])] = 1;
      }
    }
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<unsigned char>(c);
      if (is_cut(static_cast<char>(c)) || firsts[static_cast<unsigned char>(lowered_[byte])]) {
        opens_[byte] = true;
      }
    }
  }

  /// The token from t[p] to the next blank, by its first two characters
  /// that are not cuts; false when its key is none of the keys. A blank lies
  /// at or after t[p].
  bool may_be(const char* t, std::size_t p) const {
    if (!opens_[static_cast<unsigned char>(t[p])]) return false;  // most often
    while (is_cut(t[p])) ++p;
    if (t[p] == ' ') return opens_[' '];
    const char c0 = lowered_[static_cast<unsigned char>(t[p++])];
    while (is_cut(t[p])) ++p;
    if (t[p] == ' ') return singles_[static_cast<unsigned char>(c0)];
    return pairs_[pair(c0, lowered_[static_cast<unsigned char>(t[p])])] != 0;
  }

 private:
  static std::size_t pair(char a, char b) {
    return static_cast<std::size_t>(static_cast<unsigned char>(a)) << 8 |
           static_cast<unsigned char>(b);
  }

  const std::vector<std::string>& keys_;
  const char* const lowered_ = lower_table();
  std::array<bool, 256> opens_{};  // may begin a token of a key, as held; ' ': the empty key
  std::array<bool, 256> singles_{};
  std::vector<std::uint8_t> pairs_ = std::vector<std::uint8_t>(1 << 16);
};

// For each of `keys`, the first blank after `after` that closes a token of
// that key, or npos. The text past `after` is looked through in shares side by
// side, each from its first blank; the earliest share that finds a key wins.
std::vector<std::size_t> next_closings(std::string_view text, std::size_t after,
                                       const std::vector<std::string>& keys) {
  std::vector<std::size_t> found(keys.size(), npos);
  if (keys.empty() || after == npos) return found;
  const std::size_t rest = text.size() - after - 1;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::clamp<std::size_t>(rest / kSmallestLookShare, 1, cores);
  // Share i looks at the tokens after the blanks from starts[i] to before
  // starts[i + 1].
  std::vector<std::size_t> starts(count + 1, npos);
  starts[0] = after;
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t from = std::max(after + 1 + share_begin(rest, count, i), starts[i - 1] + 1);
    starts[i] = starts[i - 1] == npos ? npos : blank_from(text, from);
  }
  const std::size_t last_blank = text.rfind(' ');
  std::vector<std::vector<std::size_t>> shares(count, std::vector<std::size_t>(keys.size(), npos));
  side_by_side(count, [&](std::size_t i) {
    if (starts[i] == npos) return;
    const char* const t = text.data();
    const std::size_t size = text.size();
    const std::size_t stop = starts[i + 1] == npos ? size : starts[i + 1];
    std::vector<std::size_t>& mine = shares[i];
    KeyFilter filter(keys);
    filter.leave_out(mine);
    std::size_t left = keys.size();
    std::string key;
    // Every blank b from starts[i] on, eight bytes at a time: the token after
    // it is spelt out only when its first two characters may begin a key.
    const auto token_after = [&](std::size_t b) {
      const std::size_t p = b + 1;
      // A token closed by the last blank at most: the filter then stops at it.
      if (p > last_blank) return false;
      if (!filter.may_be(t, p)) return true;
      const std::size_t blank = next_blank(t, p, size);
      key_of(text.substr(p, blank - p), key);
      bool met = false;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (mine[k] == npos && keys[k] == key) {
          mine[k] = blank;
          met = true;
          --left;
        }
      }
      if (met) filter.leave_out(mine);
      return left > 0;
    };
    std::size_t at = starts[i];
    for (; at + 8 <= stop; at += 8) {
      for (std::uint64_t blanks = blanks_in(t + at); blanks != 0; blanks &= blanks - 1) {
        if (!token_after(at + static_cast<std::size_t>(std::countr_zero(blanks) / 8))) return;
      }
    }
    for (; at < stop; ++at) {
      if (t[at] == ' ' && !token_after(at)) return;
    }
  });
  for (std::size_t k = 0; k < keys.size(); ++k) {
    for (std::size_t i = 0; i < count && found[k] == npos; ++i) found[k] = shares[i][k];
  }
  return found;
}

}  // namespace

const char* lower_table() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = to_lower_1252(static_cast<char>(b));
    return t;
  }();
  return table.data();
}

char lower(char c) { return lower_table()[static_cast<unsigned char>(c)]; }

void key_of(std::string_view span, std::string& key) {
  key.clear();
  for (const char c : span) {
    if (!is_cut(c)) key += lower(c);
  }
}

std::size_t count_cuts(std::string_view span) {
  return static_cast<std::size_t>(std::count_if(span.begin(), span.end(), is_cut));
}

// ---------------------------------------------------------------------------
// The token table.

void TokenTable::insert(std::string_view key, std::size_t closing, std::uint32_t times) {
  if (2 * (ends_.size() + 1) > slots_.size()) grow();
  const std::size_t slot = slot_of(key, hash_of(key));
  if (slots_[slot] != 0) {
    const std::size_t entry = slots_[slot] - 1;
    closes_[entry] = std::min(closes_[entry], closing);
    counts_[entry] = times >= kMany - counts_[entry] ? kMany : counts_[entry] + times;
    return;
  }
  keys_ += key;
  ends_.push_back(keys_.size());
  closes_.push_back(closing);
  counts_.push_back(times);
  slots_[slot] = static_cast<std::uint32_t>(ends_.size());
}

void TokenTable::insert_all(const TokenTable& other, std::size_t offset) {
  for (std::size_t entry = 0; entry < other.ends_.size(); ++entry) {
    insert(other.key(entry), other.closes_[entry] + offset, other.counts_[entry]);
  }
}

std::uint32_t TokenTable::entry_of(std::string_view key) const {
  return slots_.empty() ? 0 : slots_[slot_of(key, hash_of(key))];
}

std::size_t TokenTable::find(std::string_view word) const {
  if (std::any_of(word.begin(), word.end(), is_cut)) return npos;
  const std::uint32_t entry = entry_of(word);
  return entry == 0 ? npos : closes_[entry - 1];
}

std::uint32_t TokenTable::count(std::string_view key) const {
  const std::uint32_t entry = entry_of(key);
  return entry == 0 ? 0 : counts_[entry - 1];
}

void TokenTable::drop(std::string_view key) {
  std::uint32_t& count = counts_[entry_of(key) - 1];
  // A count that reached kMany is not known any more: it stays.
  if (count != kMany) --count;
}

void TokenTable::assign(std::string_view key, std::size_t closing) {
  closes_[entry_of(key) - 1] = closing;
}

void TokenTable::move_after(std::size_t after, std::size_t added, std::size_t removed) {
  for (std::size_t& closing : closes_) {
    if (closing > after && closing != npos) closing = closing + added - removed;
  }
}

std::string_view TokenTable::key(std::size_t entry) const {
  const std::size_t begin = entry == 0 ? 0 : ends_[entry - 1];
  return std::string_view(keys_).substr(begin, ends_[entry] - begin);
}

std::size_t TokenTable::slot_of(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (slots_[slot] != 0 && this->key(slots_[slot] - 1) != key) slot = (slot + 1) & mask;
  return slot;
}

void TokenTable::grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  for (std::size_t entry = 0; entry < ends_.size(); ++entry) {
    slots_[slot_of(key(entry), hash_of(key(entry)))] = static_cast<std::uint32_t>(entry + 1);
  }
}

// ---------------------------------------------------------------------------
// The text index.

void TextIndex::scan(std::string_view text, std::size_t from, std::size_t to) {
  // Locals, not members, in the loops: their stores of characters could alias them.
  const char* const lowered = lower_table();
  std::size_t first = first_blank;
  std::size_t last = last_blank;
  std::size_t cut = last_cut;
  std::size_t count = cuts;
  std::string key;
  if (last != npos) key_of(text.substr(last + 1, from - last - 1), key);
  for (std::size_t at = from; at < to;) {
    const void* found = std::memchr(text.data() + at, ' ', to - at);
    const std::size_t blank =
        found == nullptr ? to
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

void TextIndex::join_share(const TextIndex& share, std::size_t at, std::string_view text) {
  if (share.first_blank != npos) {
    const std::size_t blank = at + share.first_blank;
    if (last_blank != npos) {
      std::string key;
      key_of(text.substr(last_blank + 1, blank - last_blank - 1), key);
      tokens.insert(key, blank);
    } else {
      first_blank = blank;
    }
    tokens.insert_all(share.tokens, at);
    last_blank = at + share.last_blank;
  }
  if (share.last_cut != npos) last_cut = at + share.last_cut;
  cuts += share.cuts;
}

// The blanks that close tokens of the old text from the one before `begin` to
// the first one at or after `end` (the window) change; the tokens after the
// window stay as they were, moved by the change of length, and so do their
// closings. A key whose first closing lay in the window needs its next one
// after it; the keys of the new window take their closing there when it is
// earlier than the one recorded.
void HeldText::replace(std::size_t begin, std::size_t end, std::string_view added) {
  const std::string_view old(text);
  const std::size_t before = begin == 0 ? npos : old.substr(0, begin).rfind(' ');
  const std::size_t after = blank_from(old, end);
  const std::size_t window_end = after == npos ? old.size() : after + 1;

  // Keys first closed in the old window: those closed again later look for
  // their next closing, the others have none.
  std::vector<std::string> lost;
  std::vector<std::string> gone;
  std::string key;
  each_closing(old, before, begin, window_end, [&](std::size_t blank, std::string_view token) {
    key_of(token, key);
    if (tokens.find(key) == blank) lost.push_back(key);
    tokens.drop(key);
    return true;
  });
  std::erase_if(lost, [&](const std::string& k) {
    if (tokens.count(k) != 0) return false;
    gone.push_back(k);
    return true;
  });
  const std::vector<std::size_t> next = next_closings(old, after, lost);
  const std::size_t removed_cuts = count_cuts(old.substr(begin, end - begin));
  if (last_cut != npos && last_cut >= begin && last_cut < end) {
    const std::size_t cut = begin == 0 ? npos : old.substr(0, begin).find_last_of(",.");
    last_cut = cut;
  }

  const std::size_t removed = end - begin;
  text.replace(begin, removed, added);
  const std::string_view now(text);
  const auto moved = [&](std::size_t at) { return at + added.size() - removed; };

  if (after != npos) tokens.move_after(after, added.size(), removed);
  for (std::size_t k = 0; k < lost.size(); ++k) {
    tokens.assign(lost[k], next[k] == npos ? npos : moved(next[k]));
  }
  for (const std::string& k : gone) tokens.assign(k, npos);
  const std::size_t new_window_end = after == npos ? now.size() : moved(after) + 1;
  each_closing(now, before, begin, new_window_end, [&](std::size_t blank, std::string_view token) {
    key_of(token, key);
    tokens.insert(key, blank);
    return true;
  });

  if (first_blank == npos || first_blank >= begin) first_blank = blank_from(now, begin);
  if (after != npos) {
    last_blank = moved(last_blank);
  } else {
    const std::size_t in_added = added.rfind(' ');
    last_blank = in_added != std::string_view::npos ? begin + in_added : before;
  }
  if (last_cut != npos && last_cut >= end) {
    last_cut = moved(last_cut);
  } else if (const std::size_t cut = added.find_last_of(",."); cut != std::string_view::npos) {
    last_cut = begin + cut;
  }
  cuts = cuts - removed_cuts + count_cuts(added);
}

}  // namespace ilvea
