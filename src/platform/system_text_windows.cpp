#include <windows.h>

#include <cstring>
#include <string>

#include "core/text.h"
#include "platform/system_text.h"

namespace ilvea {
namespace {

std::string utf16_to_cp1252(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8_to_cp1252(utf8);
}

}  // namespace

std::string from_system(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return utf16_to_cp1252(wide);
}

std::string errno_text(int error) { return from_system(std::strerror(error)); }

std::string error_code_text(const std::error_code& error) {
  if (error.category() == std::system_category()) {
    return windows_error_text(static_cast<unsigned long>(error.value()));
  }
  return from_system(error.message());
}

std::string windows_error_text(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = size > 0 ? std::wstring(text, size) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L' ' || reason.back() == L'.')) {
    reason.pop_back();
  }
  return reason.empty() ? "errore " + std::to_string(error) : utf16_to_cp1252(reason);
}

}  // namespace ilvea
