// The application folder on Windows: wide-character paths, Win32 file calls.
#include <windows.h>

#include <string>

#include "platform/app_folder.h"

namespace ilvea {
namespace {

// The system's text for an error code, in the ANSI code page.
Status windows_error(std::string context, DWORD error) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = size > 0 ? std::string(text, size) : "errore " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return Status::IoError(std::move(context) + ": " + reason);
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (ok()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes the handle now; returns false when closing failed.
  bool close() {
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

}  // namespace

Status AppFolder::read(AppFile file, std::string* contents) const {
  Handle handle(CreateFileW(path_of(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.ok()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Status::NotFound("il file " + describe(file) + " non esiste");
    }
    return windows_error("impossibile aprire " + describe(file), error);
  }
  contents->clear();
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handle.get(), &size))
    contents->reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(handle.get(), buffer, sizeof buffer, &n, nullptr)) {
      return windows_error("impossibile leggere " + describe(file), GetLastError());
    }
    if (n == 0) break;
    contents->append(buffer, n);
  }
  return Status::Ok();
}

Status AppFolder::append(AppFile file, std::string_view record) const {
  // Nobody else may write while the record goes in, so the cut-back below
  // removes only what this call wrote.
  Handle handle(CreateFileW(path_of(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.ok()) {
    return windows_error("impossibile aprire in scrittura " + describe(file), GetLastError());
  }
  LARGE_INTEGER former{};
  const LARGE_INTEGER zero{};
  if (!SetFilePointerEx(handle.get(), zero, &former, FILE_END)) {
    return windows_error("impossibile scrivere " + describe(file), GetLastError());
  }
  DWORD error = 0;
  if (record.size() > MAXDWORD) {
    error = ERROR_FILE_TOO_LARGE;
  } else {
    DWORD written = 0;
    if (!WriteFile(handle.get(), record.data(), static_cast<DWORD>(record.size()), &written,
                   nullptr)) {
      error = GetLastError();
    } else if (written != record.size()) {
      error = ERROR_DISK_FULL;
    } else if (!FlushFileBuffers(handle.get())) {
      error = GetLastError();
    }
  }
  if (error != 0) {
    // Drop a partial record, so the file keeps exactly what it held before.
    if (SetFilePointerEx(handle.get(), former, nullptr, FILE_BEGIN)) SetEndOfFile(handle.get());
  }
  if (!handle.close() && error == 0) error = GetLastError();
  if (error != 0) return windows_error("impossibile scrivere " + describe(file), error);
  return Status::Ok();
}

std::filesystem::path program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return std::filesystem::current_path();
    if (size < name.size()) {
      name.resize(size);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace ilvea
