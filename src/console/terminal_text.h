// The characters of a terminal: it reads and shows them in the character set
// of the user's locale (UTF-8, Latin-1, ...), while the rest of the front end
// speaks UTF-8. A pipe or a file is always UTF-8. On Windows the console takes
// whole characters through the wide API, and nothing here converts.
#pragma once

#include <string>
#include <string_view>

namespace ilvea {

/// Takes the locale from the environment (LC_ALL, LC_*, LANG): the C library's
/// messages, the time format and the terminal's characters follow it. The C and
/// POSIX locales, which name plain ASCII, read and show UTF-8, as the terminals
/// of today do.
void use_the_users_locale();

/// UTF-8 text as the terminal shows it; a character its set lacks becomes a
/// close one (€ -> EUR) or "?".
std::string to_terminal(std::string_view utf8);
/// What was typed on the terminal, as UTF-8.
std::string from_terminal(std::string_view typed);
/// True iff the terminal's characters are UTF-8, so that nothing converts.
bool terminal_is_utf8();

}  // namespace ilvea
