#include "core/knowledge.h"

#include "core/text.h"

namespace ilvea {
namespace {

// The first token scan: closed tokens have no effect, only `token` moves.
void conta(const std::vector<std::string>& data, std::string& token) {
  for (const std::string& fragment : data) {
    for (char c : fragment) {
      if (c == ' ') {
        token.clear();
      } else {
        token += c;
      }
    }
  }
}

}  // namespace

std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    if (i > start) lines.emplace_back(bytes.substr(start, i - start));
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

void Knowledge::load(std::string_view file_bytes) { lines_ = split_lines(file_bytes); }

void Knowledge::append_line(std::string line) { lines_.push_back(std::move(line)); }

Knowledge::Match Knowledge::search(std::string_view word, std::string& token) const {
  // The cut: the stream of all lines, beginning with what `token` held.
  std::vector<std::string> segments;
  for (const std::string& line : lines_) {
    for (char c : line) {
      if (c == ',' || c == '.') {
        segments.push_back(std::move(token));
        token.clear();
      } else {
        token += c;
      }
    }
  }

  conta(segments, token);

  // The matching scan: a match belongs to the fragment that holds its closing blank.
  Match match;
  for (const std::string& fragment : segments) {
    for (char c : fragment) {
      if (c != ' ') {
        token += c;
        continue;
      }
      if (to_lower_1252(token) == word) {
        if (!match.found) match.fragment = fragment;
        match.found = true;
      }
      token.clear();
    }
  }
  return match;
}

}  // namespace ilvea
