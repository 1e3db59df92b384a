#include "core/knowledge.h"

#include <cstdint>

#include "core/text.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

bool is_cut(char c) { return c == ',' || c == '.'; }

std::uint64_t hash_of(std::string_view key) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : key) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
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

std::size_t Knowledge::TokenTable::slot_of(std::string_view key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash_of(key)) & mask;
  while (slots_[slot] != 0 && this->key(slots_[slot] - 1) != key) slot = (slot + 1) & mask;
  return slot;
}

void Knowledge::TokenTable::grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  for (std::size_t entry = 0; entry < ends_.size(); ++entry) {
    slots_[slot_of(key(entry))] = entry + 1;
  }
}

void Knowledge::TokenTable::insert(std::string_view key, std::size_t closing) {
  if (2 * (ends_.size() + 1) > slots_.size()) grow();
  const std::size_t slot = slot_of(key);
  if (slots_[slot] != 0) return;
  keys_ += key;
  ends_.push_back(keys_.size());
  closes_.push_back(closing);
  slots_[slot] = ends_.size();
}

std::size_t Knowledge::TokenTable::find(std::string_view key) const {
  if (slots_.empty()) return npos;
  const std::size_t entry = slots_[slot_of(key)];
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
  std::size_t out = from;
  for (std::size_t in = from; in < text_.size(); ++in) {
    const char c = data[in];
    if (c == '\r' || c == '\n') {
      line_open_ = false;
      continue;
    }
    if (!line_open_) {
      line_starts_.push_back(out);
      line_open_ = true;
    }
    data[out++] = c;
  }
  text_.resize(out);
}

// Extends the index over the text between the former and the new last cut.
void Knowledge::index_new_text() {
  std::size_t end = text_.size();
  while (end > cut_end_ && !is_cut(text_[end - 1])) --end;
  for (std::size_t at = cut_end_; at < end; ++at) {
    const char c = text_[at];
    if (is_cut(c)) continue;
    if (c != ' ') {
      (first_blank_ == npos ? lead_ : tail_) += c;
    } else if (first_blank_ == npos) {
      first_blank_ = at;
    } else {
      tokens_.insert(to_lower_1252(tail_), at);
      tail_.clear();
    }
  }
  cut_end_ = end;
}

// ---------------------------------------------------------------------------
// Searching.

// The fragment that holds the closing blank at `closing` of text_, or at npos
// for a blank of the carried token, which opens the first fragment.
Knowledge::Match Knowledge::said(std::size_t closing, const std::string& carried) const {
  std::size_t begin = closing == npos ? 0 : closing;
  while (begin > 0 && !is_cut(text_[begin - 1])) --begin;
  std::size_t end = begin;
  while (!is_cut(text_[end])) ++end;
  const std::string_view held = std::string_view(text_).substr(begin, end - begin);
  return {true, begin == 0 ? carried + std::string(held) : std::string(held)};
}

KnowledgeStore::Match Knowledge::search(std::string_view word, std::string& token) const {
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
    if (is_token(word, {left, carried, lead_})) match = said(first_blank_, carried);
  } else {
    std::size_t begin = 0;
    for (std::size_t blank = carried_blank; blank != npos && !match.found;
         blank = carried.find(' ', begin)) {
      const std::string_view piece = std::string_view(carried).substr(begin, blank - begin);
      if (is_token(word, {begin == 0 ? std::string_view(left) : std::string_view(), piece})) {
        match = said(npos, carried);
      }
      begin = blank + 1;
    }
    if (!match.found && first_blank_ != npos &&
        is_token(word, {std::string_view(carried).substr(begin), lead_})) {
      match = said(first_blank_, carried);
    }
  }
  // Every later token is closed where the index says.
  if (!match.found && first_blank_ != npos) {
    const std::size_t closing = tokens_.find(word);
    if (closing != npos) match = said(closing, carried);
  }
  token = std::move(left);
  return match;
}

}  // namespace ilvea
