#include "core/forgetting.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace ilvea {
namespace {

constexpr std::string_view kForget = "dimenticata";
constexpr std::string_view kRestore = "ripristinata";

// The first CR or LF of bytes[from, to), or `to`. Eight bytes at a time:
// learned lines are short, and a call of memchr per line would cost more than
// the line.
std::size_t line_end_from(std::string_view bytes, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const auto has = [](std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  std::size_t at = from;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if (has(word, '\r') || has(word, '\n')) break;
  }
  while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
  return at;
}

// The non-empty lines of file bytes, one after another.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}
  /// Moves to the next non-empty line; false at the end of the bytes.
  bool next() {
    for (;;) {
      if (at_ >= bytes_.size()) return false;
      begin_ = at_;
      end_ = line_end_from(bytes_, at_);
      // One line end after it: CR LF, or a lone CR or LF.
      at_ = end_;
      if (at_ < bytes_.size()) {
        at_ += bytes_[at_] == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n' ? 2 : 1;
      }
      if (end_ > begin_) return true;
    }
  }
  std::size_t begin() const { return begin_; }
  /// Where the line's line end ends.
  std::size_t after() const { return at_; }
  std::string_view text() const { return bytes_.substr(begin_, end_ - begin_); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

bool read_number(std::string_view text, int base, std::uint64_t* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One record: its word and key; false for anything else.
bool read_record(std::string_view line, bool* forget, LineKey* key) {
  std::string_view fields[4];
  for (std::string_view& field : fields) {
    const std::size_t blank = line.find(' ');
    field = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  }
  if (!line.empty() || (fields[0] != kForget && fields[0] != kRestore)) return false;
  *forget = fields[0] == kForget;
  return fields[3].size() == 16 && read_number(fields[1], 10, &key->line) &&
         read_number(fields[2], 10, &key->length) && read_number(fields[3], 16, &key->hash);
}

bool matches(const LineKey& key, std::string_view text) {
  return text.size() == key.length && line_hash(text) == key.hash;
}

}  // namespace

std::uint64_t line_hash(std::string_view text) {
  // FNV-1a, 64 bits.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  }
  return hash;
}

std::string forget_record(const LineKey& key, bool forget) {
  char hash[17];
  const auto end = std::to_chars(hash, hash + 16, key.hash, 16).ptr;
  const std::string digits(hash, end);
  return std::string(forget ? kForget : kRestore) + " " + std::to_string(key.line) + " " +
         std::to_string(key.length) + " " + std::string(16 - digits.size(), '0') + digits + "\r\n";
}

std::vector<LineKey> forgotten_keys(std::string_view records) {
  std::vector<LineKey> keys;
  LineCursor cursor(records);
  while (cursor.next()) {
    bool forget = false;
    LineKey key;
    if (!read_record(cursor.text(), &forget, &key)) continue;
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (forget && found == keys.end()) keys.push_back(key);
    if (!forget && found != keys.end()) keys.erase(found);
  }
  return keys;
}

std::vector<ForgottenLine> find_forgotten(std::string_view file_bytes,
                                          const std::vector<LineKey>& keys) {
  std::vector<ForgottenLine> found;
  if (keys.empty()) return found;
  // First each key at its own number, in one pass up to the last number named.
  std::vector<const LineKey*> by_line;
  for (const LineKey& key : keys) by_line.push_back(&key);
  std::sort(by_line.begin(), by_line.end(),
            [](const LineKey* a, const LineKey* b) { return a->line < b->line; });
  std::vector<const LineKey*> astray;
  std::vector<std::uint64_t> taken;
  LineCursor cursor(file_bytes);
  auto next = by_line.begin();
  for (std::uint64_t line = 0; next != by_line.end() && cursor.next(); ++line) {
    bool took = false;
    for (; next != by_line.end() && (*next)->line == line; ++next) {
      if (!took && matches(**next, cursor.text())) {
        found.push_back({**next, line, std::string(cursor.text()), cursor.begin(), cursor.after()});
        taken.push_back(line);
        took = true;
      } else {
        astray.push_back(*next);
      }
    }
  }
  astray.insert(astray.end(), next, by_line.end());
  // Then the keys that did not match there, among all lines, in the order forgotten.
  if (!astray.empty()) {
    std::sort(astray.begin(), astray.end());
    LineCursor all(file_bytes);
    for (std::uint64_t number = 0; all.next() && !astray.empty(); ++number) {
      if (std::binary_search(taken.begin(), taken.end(), number)) continue;
      const auto key = std::find_if(astray.begin(), astray.end(),
                                    [&](const LineKey* k) { return matches(*k, all.text()); });
      if (key == astray.end()) continue;
      found.push_back({**key, number, std::string(all.text()), all.begin(), all.after()});
      astray.erase(key);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const ForgottenLine& a, const ForgottenLine& b) { return a.line < b.line; });
  return found;
}

void remove_lines(std::string* file_bytes, const std::vector<ForgottenLine>& forgotten) {
  // In place, each kept stretch moved once: no second copy of a large file.
  char* const bytes = file_bytes->data();
  std::size_t kept = 0;    // the bytes kept so far are bytes[0, kept)
  std::size_t copied = 0;  // the bytes before this are kept or left out
  const auto keep = [&](std::size_t end) {
    std::memmove(bytes + kept, bytes + copied, end - copied);
    kept += end - copied;
  };
  for (const ForgottenLine& gone : forgotten) {
    keep(gone.begin);
    copied = gone.after;
  }
  keep(file_bytes->size());
  file_bytes->resize(kept);
}

}  // namespace ilvea
