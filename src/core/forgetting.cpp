#include "core/forgetting.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace ilvea {
namespace {

constexpr std::string_view kForget = "dimenticata";
constexpr std::string_view kRestore = "ripristinata";

// The non-empty lines of file bytes, one after another.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : bytes_(bytes) {
    next_cr_ = find('\r', 0);
    next_lf_ = find('\n', 0);
  }
  /// Moves to the next non-empty line; false at the end of the bytes.
  bool next() {
    for (;;) {
      if (at_ >= bytes_.size()) return false;
      const std::size_t stop = std::min(next_cr_, next_lf_);
      begin_ = at_;
      end_ = stop;
      // One line end after it: CR LF, or a lone CR or LF.
      at_ = stop;
      if (at_ < bytes_.size()) {
        at_ += bytes_.compare(at_, 2, "\r\n") == 0 ? 2 : 1;
        if (next_cr_ < at_) next_cr_ = find('\r', at_);
        if (next_lf_ < at_) next_lf_ = find('\n', at_);
      }
      if (end_ > begin_) return true;
    }
  }
  std::size_t begin() const { return begin_; }
  std::size_t end() const { return end_; }
  /// Where the line's line end ends.
  std::size_t after() const { return at_; }
  std::string_view text() const { return bytes_.substr(begin_, end_ - begin_); }

 private:
  std::size_t find(char c, std::size_t from) const {
    const void* found = std::memchr(bytes_.data() + from, c, bytes_.size() - from);
    return found == nullptr
               ? bytes_.size()
               : static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data());
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t next_cr_ = 0;
  std::size_t next_lf_ = 0;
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
  std::unordered_map<std::uint64_t, std::vector<const LineKey*>> by_line;
  std::uint64_t last = 0;
  for (const LineKey& key : keys) {
    by_line[key.line].push_back(&key);
    last = std::max(last, key.line);
  }
  std::vector<const LineKey*> astray;
  std::vector<std::uint64_t> taken;
  LineCursor cursor(file_bytes);
  std::uint64_t line = 0;
  for (; line <= last && cursor.next(); ++line) {
    const auto named = by_line.find(line);
    if (named == by_line.end()) continue;
    bool took = false;
    for (const LineKey* key : named->second) {
      if (!took && matches(*key, cursor.text())) {
        found.push_back({*key, line, std::string(cursor.text())});
        taken.push_back(line);
        took = true;
      } else {
        astray.push_back(key);
      }
    }
    by_line.erase(named);
  }
  for (const auto& [number, named] : by_line)
    astray.insert(astray.end(), named.begin(), named.end());
  // Then the keys that did not match there, among all lines, in the order forgotten.
  if (!astray.empty()) {
    std::sort(astray.begin(), astray.end());
    std::sort(taken.begin(), taken.end());
    LineCursor all(file_bytes);
    for (std::uint64_t number = 0; all.next() && !astray.empty(); ++number) {
      if (std::binary_search(taken.begin(), taken.end(), number)) continue;
      const auto key = std::find_if(astray.begin(), astray.end(),
                                    [&](const LineKey* k) { return matches(*k, all.text()); });
      if (key == astray.end()) continue;
      found.push_back({**key, number, std::string(all.text())});
      astray.erase(key);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const ForgottenLine& a, const ForgottenLine& b) { return a.line < b.line; });
  return found;
}

std::string without_lines(std::string_view file_bytes,
                          const std::vector<ForgottenLine>& forgotten) {
  if (forgotten.empty()) return std::string(file_bytes);
  std::string kept;
  kept.reserve(file_bytes.size());
  LineCursor cursor(file_bytes);
  std::size_t copied = 0;  // file_bytes before this are in `kept` or left out
  std::uint64_t line = 0;
  for (const ForgottenLine& gone : forgotten) {
    while (line <= gone.line && cursor.next()) ++line;
    if (line != gone.line + 1) break;
    kept.append(file_bytes, copied, cursor.begin() - copied);
    copied = cursor.after();
  }
  kept.append(file_bytes, copied);
  return kept;
}

}  // namespace ilvea
