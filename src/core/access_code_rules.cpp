#include "core/access_code_rules.h"

#include <algorithm>

namespace ilvea {
namespace {

constexpr std::size_t kShortestCode = 8;
constexpr std::size_t kLongestCode = 128;

bool breaks_word(char c) {
  const auto b = static_cast<unsigned char>(c);
  return c == ' ' || c == '.' || c == '?' || b < 0x20 || b == 0x7F;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first rule that `code` breaks, in the order they are told; kNone when
// it meets them all.
enum class Broken { kNone, kShort, kLong, kWord, kDigit };
Broken broken_rule(std::string_view code) {
  if (code.size() < kShortestCode) return Broken::kShort;
  if (code.size() > kLongestCode) return Broken::kLong;
  if (std::any_of(code.begin(), code.end(), breaks_word)) return Broken::kWord;
  if (std::none_of(code.begin(), code.end(), is_digit)) return Broken::kDigit;
  return Broken::kNone;
}

// True iff `code`, its "?"s left out, meets every rule; stops at the first
// character that breaks one.
bool meets_rules_without_marks(std::string_view code) {
  std::size_t size = 0;
  bool digit = false;
  for (const char c : code) {
    if (c == '?') continue;
    if (++size > kLongestCode || breaks_word(c)) return false;
    digit = digit || is_digit(c);
  }
  return size >= kShortestCode && digit;
}

// The line without the blanks and tabs at its ends and the periods that end
// it; its "?"s are still there.
std::string_view candidate_span(std::string_view line) {
  const auto is_end = [](char c) { return c == ' ' || c == '\t' || c == '?'; };
  const auto first = std::find_if_not(line.begin(), line.end(), is_end);
  auto last = line.end();
  while (last != first && (is_end(last[-1]) || last[-1] == '.')) --last;
  return {first, last};
}

}  // namespace

bool could_be_access_code(std::string_view text) { return broken_rule(text) == Broken::kNone; }

std::string access_code_rule_problem(std::string_view code) {
  switch (broken_rule(code)) {
    case Broken::kNone:
      return {};
    case Broken::kShort:
      return "il codice di accesso deve avere almeno 8 caratteri";
    case Broken::kLong:
      return "il codice di accesso \xE8 troppo lungo (al pi\xF9 128)";
    case Broken::kWord:
      return "il codice di accesso \xE8 una sola parola: niente spazi, punti, \"?\" o caratteri di "
             "controllo";
    case Broken::kDigit:
      return "il codice di accesso deve contenere almeno una cifra";
  }
  return {};
}

std::string access_code_candidate(std::string_view line) {
  // The code is copied only when the line is one: ordinary chat costs one
  // pass over at most one character past the longest code, and no copy.
  const std::string_view span = candidate_span(line);
  if (!meets_rules_without_marks(span)) return {};
  std::string out;
  for (const char c : span) {
    if (c != '?') out += c;
  }
  return out;
}

bool is_access_code_candidate(std::string_view line) {
  return meets_rules_without_marks(candidate_span(line));
}

void wipe_text(std::string* text) {
  wipe_bytes(text->data(), text->size());
  text->clear();
}

void wipe_bytes(char* bytes, std::size_t size) {
  volatile char* at = bytes;
  for (std::size_t i = 0; i < size; ++i) at[i] = 0;
}

}  // namespace ilvea
