#include "win32/wide.h"

#include <windows.h>

#include "core/text.h"

namespace ilvea::win32 {
namespace {

// The engine's own conversion to and from UTF-8 decides what becomes of a
// character Windows-1252 lacks, as in every front end; this adds UTF-16.
std::wstring utf8_to_utf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf16_to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::wstring from_utf8(std::string_view text) { return utf8_to_utf16(text); }

std::wstring widen(std::string_view text) { return utf8_to_utf16(cp1252_to_utf8(text)); }

std::string narrow(std::wstring_view text) { return utf8_to_cp1252(utf16_to_utf8(text)); }

}  // namespace ilvea::win32
