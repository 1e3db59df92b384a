// Texts that come from the operating system (error texts of the C library,
// of Windows, of a system library) in the form the engine holds: converted
// once, from the encoding they really come in, to Windows-1252.
//
// The C library writes its texts in the character set of the current locale
// (UTF-8 under it_IT.UTF-8, Latin-1 under it_IT.ISO-8859-1); Windows gives
// its own texts in UTF-16 through the wide API, and the C runtime's in the
// ANSI code page.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace ilvea {

/// A text of the C library or of a system library, in the current locale's
/// character set (the ANSI code page on Windows), as Windows-1252.
std::string from_system(std::string_view text);
/// The C library's text for an errno value, as Windows-1252.
std::string errno_text(int error);
/// The text of an error code of the standard library, as Windows-1252; on
/// Windows a system error is read from the wide API.
std::string error_code_text(const std::error_code& error);
#ifdef _WIN32
/// The system's text for a Windows error code (GetLastError), as Windows-1252,
/// without its final period and line end.
std::string windows_error_text(unsigned long error);
#endif

}  // namespace ilvea
