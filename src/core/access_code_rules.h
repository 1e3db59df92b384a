// The published rules for an access code, and the one form of a chat line
// that is taken for it.
//
// A code is one word of 8 to 128 characters with at least one digit, and no
// blank, period, "?" or control character; the default, 52907418, is one.
// A line typed alone is a candidate when, without its "?"s, the blanks and
// tabs at its ends and the periods that end it, it meets these rules. The
// same candidate is masked in the echo, kept out of the history and the
// knowledge, and checked against the stored hash: what is hidden is exactly
// what can unlock, and ordinary chat costs no slow hash at all.
#pragma once

#include <string>
#include <string_view>

namespace ilvea {

/// True iff `text` meets the rules for an access code.
bool could_be_access_code(std::string_view text);
/// Returns an empty text when `code` (Windows-1252) meets the rules, or else
/// which rule it breaks, for the user.
std::string access_code_rule_problem(std::string_view code);
/// The code that the line may be: every "?" dropped, blanks and tabs at its
/// ends and the periods that end it taken away. Empty when that text does not
/// meet the rules, at any length of line.
std::string access_code_candidate(std::string_view line);
/// True iff the line has a candidate.
bool is_access_code_candidate(std::string_view line);
/// Overwrites a text that held a secret, in a way the compiler keeps, and
/// empties it.
void wipe_text(std::string* text);
/// Overwrites bytes that may have held a secret, in a way the compiler keeps.
void wipe_bytes(char* bytes, std::size_t size);

}  // namespace ilvea
