// Text helpers for Windows-1252 byte strings.
//
// Inside the engine a text is a std::string of Windows-1252 bytes: one byte is one
// character, as in the knowledge, names and log files. Case changes use a fixed
// Windows-1252 table that covers the accented letters; the C locale is never
// consulted. UTF-8 appears only at the edges (widgets, terminal, file names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ilvea {

/// Returns the lower-case form of one Windows-1252 character.
char to_lower_1252(char c);
/// Returns the upper-case form of one Windows-1252 character.
char to_upper_1252(char c);
/// Returns `s` lower-cased character by character.
std::string to_lower_1252(std::string_view s);

/// True iff `c` is a control character: C0 (line ends and tab among them), DEL,
/// or one of the five bytes that Windows-1252 leaves undefined, which stand for
/// C1 controls.
bool is_control_1252(char c);
/// True iff `s` holds a control character; a long text of plain ASCII is
/// looked at eight bytes at a time.
bool has_control_1252(std::string_view s);
/// The place, from 0, of the first byte in memory order of a word read from
/// memory whose top bit is set in `bits`, which must not be 0.
int first_set_byte(std::uint64_t bits);
/// Returns `s` with every control character turned into a blank. The engine
/// puts every line typed in and every line said through it, so that no control
/// is learned, stored, shown, spoken or relayed: one escape sequence in a
/// knowledge line could retitle or move a terminal, a CR would split a record
/// on reading, a NUL ends an IRC client's read.
std::string blank_controls(std::string s);

/// Converts Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves
/// undefined map to the C1 control of the same number, so no byte is lost.
std::string cp1252_to_utf8(std::string_view s);
/// Appends cp1252_to_utf8(s) to `out`.
void append_cp1252_as_utf8(std::string_view s, std::string& out);
/// Converts UTF-8 to Windows-1252. A character that Windows-1252 cannot hold
/// becomes its nearest plain letter or sign where there is one (Ł → L, ő → o,
/// ‐ → -), a combining mark joins the letter before it where Windows-1252 holds
/// the result, and anything else is dropped, as is each invalid or truncated
/// sequence: nothing becomes a "?" that was not one.
std::string utf8_to_cp1252(std::string_view s);

}  // namespace ilvea
