#include "core/knowledge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/text.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

bool is_cut(char c) { return c == ',' || c == '.'; }

constexpr std::uint64_t kHashBasis = 14695981039346656037ull;  // FNV-1a
constexpr std::uint64_t kHashPrime = 1099511628211ull;

std::uint64_t hash_of(std::string_view key) {
  std::uint64_t hash = kHashBasis;
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * kHashPrime;
  return hash;
}

// Lower-cases `span` into `key`, leaving out its commas and periods, and
// returns the key's hash.
std::uint64_t make_key(std::string_view span, std::string& key) {
  static const std::array<char, 256> lower = [] {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = to_lower_1252(static_cast<char>(b));
    return table;
  }();
  key.resize(span.size());
  std::size_t size = 0;
  std::uint64_t hash = kHashBasis;
  for (const char c : span) {
    if (is_cut(c)) continue;
    const char l = lower[static_cast<unsigned char>(c)];
    key[size++] = l;
    hash = (hash ^ static_cast<unsigned char>(l)) * kHashPrime;
  }
  key.resize(size);
  return hash;
}

// Appends `span` to `out`, leaving out its commas and periods.
void append_uncut(std::string& out, std::string_view span) {
  for (const char c : span) {
    if (!is_cut(c)) out += c;
  }
}

// True iff `word` is the concatenation of `pieces`, lower-cased.
bool is_token(std::string_view word, std::initializer_list<std::string_view> pieces) {
  std::size_t at = 0;
  for (const std::string_view piece : pieces) {
    if (piece.size() > word.size() - at) return false;
    for (const char c : piece) {
      if (to_lower_1252(c) != word[at++]) return false;
    }
  }
  return at == word.size();
}

}  // namespace

// ---------------------------------------------------------------------------
// The token table.

std::string_view Knowledge::TokenTable::key(std::size_t entry) const {
  const std::size_t begin = entry == 0 ? 0 : ends_[entry - 1];
  return std::string_view(keys_).substr(begin, ends_[entry] - begin);
}

std::size_t Knowledge::TokenTable::slot_of(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (slots_[slot] != 0 && this->key(slots_[slot] - 1) != key) slot = (slot + 1) & mask;
  return slot;
}

void Knowledge::TokenTable::grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  for (std::size_t entry = 0; entry < ends_.size(); ++entry) {
    slots_[slot_of(key(entry), hash_of(key(entry)))] = entry + 1;
  }
}

void Knowledge::TokenTable::insert(std::string_view key, std::uint64_t hash, std::size_t closing) {
  if (2 * (ends_.size() + 1) > slots_.size()) grow();
  const std::size_t slot = slot_of(key, hash);
  if (slots_[slot] != 0) return;
  keys_ += key;
  ends_.push_back(keys_.size());
  closes_.push_back(closing);
  slots_[slot] = ends_.size();
}

std::size_t Knowledge::TokenTable::find(std::string_view key) const {
  if (slots_.empty()) return npos;
  const std::size_t entry = slots_[slot_of(key, hash_of(key))];
  return entry == 0 ? npos : closes_[entry - 1];
}

void Knowledge::TokenTable::clear() { *this = TokenTable(); }

// ---------------------------------------------------------------------------
// Loading.

void Knowledge::load(std::string file_bytes) {
  text_ = std::move(file_bytes);
  line_starts_.clear();
  line_open_ = false;
  cut_end_ = 0;
  first_blank_ = npos;
  last_blank_ = npos;
  lead_.clear();
  tail_.clear();
  tokens_.clear();
  take_lines(0);
  index_new_text();
}

void Knowledge::append(std::string_view file_bytes) {
  const std::size_t from = text_.size();
  text_ += file_bytes;
  take_lines(from);
  index_new_text();
}

std::string_view Knowledge::line(std::size_t i) const {
  const std::size_t end = i + 1 < line_starts_.size() ? line_starts_[i + 1] : text_.size();
  return std::string_view(text_).substr(line_starts_[i], end - line_starts_[i]);
}

// Drops the line ends from the raw file bytes at text_[from..), in place, and
// notes where each non-empty line starts.
void Knowledge::take_lines(std::size_t from) {
  char* const data = text_.data();
  const std::size_t size = text_.size();
  const auto next = [&](std::size_t at, char c) {
    const void* found = std::memchr(data + at, c, size - at);
    return found == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(found) - data);
  };
  std::size_t next_cr = next(from, '\r');
  std::size_t next_lf = next(from, '\n');
  std::size_t out = from;
  for (std::size_t in = from; in < size;) {
    const std::size_t end = std::min(next_cr, next_lf);
    if (end > in) {
      if (!line_open_) {
        line_starts_.push_back(out);
        line_open_ = true;
      }
      if (out != in) std::memmove(data + out, data + in, end - in);
      out += end - in;
    }
    if (end == size) break;
    line_open_ = false;
    in = end + 1;
    if (next_cr == end) next_cr = next(in, '\r');
    if (next_lf == end) next_lf = next(in, '\n');
  }
  text_.resize(out);
}

// Extends the index over the text between the former and the new last cut.
void Knowledge::index_new_text() {
  std::size_t end = text_.size();
  while (end > cut_end_ && !is_cut(text_[end - 1])) --end;
  if (end == cut_end_) return;
  const std::string_view text = std::string_view(text_).substr(0, end);
  if (first_blank_ == npos) {
    first_blank_ = text.find(' ', cut_end_);
    append_uncut(lead_, text.substr(cut_end_, first_blank_ - cut_end_));
    if (first_blank_ == npos) {
      cut_end_ = end;
      return;
    }
    last_blank_ = first_blank_;
  }
  // Each later blank closes the token since the blank before it.
  for (;;) {
    const std::size_t start = last_blank_ + 1;
    const std::size_t blank = text.find(' ', start);
    if (blank == npos) break;
    const std::uint64_t hash = make_key(text.substr(start, blank - start), key_);
    tokens_.insert(key_, hash, blank);
    last_blank_ = blank;
  }
  tail_.clear();
  append_uncut(tail_, text.substr(last_blank_ + 1));
  cut_end_ = end;
}

// ---------------------------------------------------------------------------
// Searching.

// The fragment that holds the closing blank at `closing` of text_, or at npos
// for a blank of the carried token, which opens the first fragment.
Knowledge::Match Knowledge::said(std::size_t closing, const std::string& carried,
                                 bool with_fragment) const {
  if (!with_fragment) return {true, {}};
  std::size_t begin = closing == npos ? 0 : closing;
  while (begin > 0 && !is_cut(text_[begin - 1])) --begin;
  std::size_t end = begin;
  while (!is_cut(text_[end])) ++end;
  const std::string_view held = std::string_view(text_).substr(begin, end - begin);
  return {true, begin == 0 ? carried + std::string(held) : std::string(held)};
}

KnowledgeStore::Match Knowledge::search(std::string_view word, std::string& token,
                                        bool with_fragment) const {
  // No comma or period: no fragment, and the cut only grows the token.
  if (cut_end_ == 0) {
    token += text_;
    return {};
  }
  const std::string carried = std::move(token);
  const std::string_view rest = std::string_view(text_).substr(cut_end_);
  const std::size_t carried_blank = carried.find(' ');

  // No blank in any fragment: no token is closed, and both scans run the
  // fragments on into the token after what the cut left.
  if (first_blank_ == npos && carried_blank == npos) {
    token.clear();
    token.reserve(rest.size() + 2 * (carried.size() + lead_.size()));
    token.append(rest).append(carried).append(lead_).append(carried).append(lead_);
    return {};
  }

  // What the first scan leaves: what follows the last blank of the fragments.
  std::string left;
  if (first_blank_ != npos) {
    left = tail_;
  } else {
    left = carried.substr(carried.rfind(' ') + 1) + lead_;
  }

  // The tokens that the carried token takes part in, in the order of the scan.
  Match match;
  if (carried_blank == npos) {
    if (is_token(word, {left, carried, lead_})) match = said(first_blank_, carried, with_fragment);
  } else {
    std::size_t begin = 0;
    for (std::size_t blank = carried_blank; blank != npos && !match.found;
         blank = carried.find(' ', begin)) {
      const std::string_view piece = std::string_view(carried).substr(begin, blank - begin);
      if (is_token(word, {begin == 0 ? std::string_view(left) : std::string_view(), piece})) {
        match = said(npos, carried, with_fragment);
      }
      begin = blank + 1;
    }
    if (!match.found && first_blank_ != npos &&
        is_token(word, {std::string_view(carried).substr(begin), lead_})) {
      match = said(first_blank_, carried, with_fragment);
    }
  }
  // Every later token is closed where the index says.
  if (!match.found && first_blank_ != npos) {
    const std::size_t closing = tokens_.find(word);
    if (closing != npos) match = said(closing, carried, with_fragment);
  }
  token = std::move(left);
  return match;
}

}  // namespace ilvea
