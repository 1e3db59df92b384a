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
  // Blanks and "?" at the ends go first, so that a pasted page costs nothing.
  const auto first = line.find_first_not_of(" ?");
  if (first == std::string_view::npos) return {};
  line = line.substr(first, line.find_last_not_of(" ?") - first + 1);
  if (line.size() > 2 * kLongestCode) return {};
  std::string out;
  for (char c : line) {
    if (c != '?') out += c;
  }
  if (out.back() == '.') {
    out.pop_back();
    while (!out.empty() && (out.back() == ' ')) out.pop_back();
  }
  return out;
}

void wipe_text(std::string* text) {
  volatile char* bytes = text->data();
  for (std::size_t i = 0; i < text->size(); ++i) bytes[i] = 0;
  text->clear();
}

}  // namespace ilvea
