// The one place where text changes form: Windows-1252 inside the program,
// UTF-16 at the controls and the wide Windows API.
#pragma once

#include <string>
#include <string_view>

namespace ilvea::win32 {

/// UTF-8 (the start-up's texts) as UTF-16.
std::wstring from_utf8(std::string_view text);
/// Windows-1252 bytes as UTF-16.
std::wstring widen(std::string_view text);
/// UTF-16 as Windows-1252; a character that code page lacks becomes its
/// nearest plain letter or nothing, as the engine's conversion decides.
std::string narrow(std::wstring_view text);

}  // namespace ilvea::win32
