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

}  // namespace

bool could_be_access_code(std::string_view text) { return access_code_rule_problem(text).empty(); }

std::string access_code_rule_problem(std::string_view code) {
  if (code.size() < kShortestCode) {
    return "il codice di accesso deve avere almeno 8 caratteri";
  }
  if (code.size() > kLongestCode) return "il codice di accesso \xE8 troppo lungo (al pi\xF9 128)";
  if (std::any_of(code.begin(), code.end(), breaks_word)) {
    return "il codice di accesso \xE8 una sola parola: niente spazi, punti, \"?\" o caratteri di "
           "controllo";
  }
  if (std::none_of(code.begin(), code.end(), is_digit)) {
    return "il codice di accesso deve contenere almeno una cifra";
  }
  return {};
}

std::string access_code_candidate(std::string_view line) {
  // Only the characters of the code are kept, and no more than one past the
  // longest code: a pasted page costs one pass and no copy.
  const auto is_end = [](char c) { return c == ' ' || c == '\t' || c == '?'; };
  const auto first = std::find_if_not(line.begin(), line.end(), is_end);
  auto last = line.end();
  while (last != first && (is_end(last[-1]) || last[-1] == '.')) --last;
  std::string out;
  for (auto c = first; c != last && out.size() <= kLongestCode; ++c) {
    if (*c != '?') out += *c;
  }
  if (!could_be_access_code(out)) wipe_text(&out);
  return out;
}

bool is_access_code_candidate(std::string_view line) {
  std::string candidate = access_code_candidate(line);
  const bool is = !candidate.empty();
  wipe_text(&candidate);
  return is;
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
