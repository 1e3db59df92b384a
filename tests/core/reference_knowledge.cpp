/*
 * Answers searches the plain way, rebuilding every fragment from the held lines on each call, so
 * that its results can be compared with the indexed store's. Loading and appending split bytes
 * into lines, and `line_open_` remembers whether the last one still lacks its line end. A search
 * cuts the joined lines at commas and periods, then scans the fragments twice, with `token_`
 * running through all three passes and on into the next search.
 */
#include "reference_knowledge.h"

#include "core/text.h"

namespace ilvea::testing {
namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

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
  // Going one past the last byte closes a final line that has no line end.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && !is_line_end(bytes[i])) continue;
    if (i > start) lines.emplace_back(bytes.substr(start, i - start));
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

void ReferenceKnowledge::load(std::string file_bytes) {
  lines_ = split_lines(file_bytes);
  line_open_ = !file_bytes.empty() && !is_line_end(file_bytes.back());
}

void ReferenceKnowledge::append(std::string_view file_bytes) {
  if (file_bytes.empty()) return;
  std::vector<std::string> more = split_lines(file_bytes);
  auto next = more.begin();
  // An open last line is never empty here, and a first byte that ends no line guarantees a first
  // piece: "open" then "ed . " gives "opened . ".
  if (line_open_ && !is_line_end(file_bytes.front())) lines_.back() += *next++;
  lines_.insert(lines_.end(), next, more.end());
  line_open_ = !is_line_end(file_bytes.back());
}

void ReferenceKnowledge::remove_line(std::size_t i) {
  // Whatever line becomes the last was already ended, since another followed it.
  if (i + 1 == lines_.size()) line_open_ = false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void ReferenceKnowledge::insert_line(std::size_t i, std::string_view text, bool open) {
  if (i == lines_.size()) line_open_ = open;
  lines_.emplace(lines_.begin() + static_cast<std::ptrdiff_t>(i), text);
}

KnowledgeStore::Match ReferenceKnowledge::search(std::string_view word, bool with_fragment) {
  std::string& token = token_;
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

  // Text after the last cut is still in `token` and runs into the first fragment: "a b. c d"
  // enters with " c d" and leaves "b".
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
        // Only the first match is said, but the scan goes on because later fragments still move
        // the token.
        if (!match.found && with_fragment) match.fragment = said_ = fragment;
        match.found = true;
      }
      token.clear();
    }
  }
  return match;
}

}  // namespace ilvea::testing
