// The published rules for an access code, and the forms of a chat line that
// are taken for it.
//
// A code is one word of 8 to 128 characters with at least one digit, and no
// blank, period, "?" or control character; the default, 52907418, is one.
// Only a line that meets these rules is ever checked against the stored hash,
// so ordinary chat costs no slow hash at all.
#pragma once

#include <string>
#include <string_view>

namespace ilvea {

/// True iff `text` meets the rules for an access code.
bool could_be_access_code(std::string_view text);
/// Returns an empty text when `code` (Windows-1252) meets the rules, or else
/// which rule it breaks, for the user.
std::string access_code_rule_problem(std::string_view code);
/// The line as the code it may be: every "?" dropped (the analysis drops them
/// too), blanks at its ends and one final "." taken away.
std::string access_code_candidate(std::string_view line);
/// Overwrites a text that held a secret, in a way the compiler keeps, and
/// empties it.
void wipe_text(std::string* text);

}  // namespace ilvea
