#include "core/token_index.h"

#include <algorithm>
#include <array>
#include <cstring>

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

void TokenTable::insert(std::string_view key, std::size_t closing) {
  if (2 * (ends_.size() + 1) > slots_.size()) grow();
  const std::size_t slot = slot_of(key, hash_of(key));
  if (slots_[slot] != 0) return;
  keys_ += key;
  ends_.push_back(keys_.size());
  closes_.push_back(closing);
  slots_[slot] = static_cast<std::uint32_t>(ends_.size());
}

void TokenTable::insert_all(const TokenTable& other, std::size_t offset) {
  for (std::size_t entry = 0; entry < other.ends_.size(); ++entry) {
    insert(other.key(entry), other.closes_[entry] + offset);
  }
}

std::size_t TokenTable::find(std::string_view word) const {
  if (slots_.empty() || std::any_of(word.begin(), word.end(), is_cut)) return npos;
  const std::size_t entry = slots_[slot_of(word, hash_of(word))];
  return entry == 0 ? npos : closes_[entry - 1];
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

}  // namespace ilvea
