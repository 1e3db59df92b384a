// The application folder on Windows: wide-character paths, Win32 file calls.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "platform/app_env.h"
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

// Other copies of Ilvea, and other programs, read, append and stamp the same
// files meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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
  const DWORD attributes = GetFileAttributesW(path_of(file).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::IoError("impossibile leggere " + describe(file) + ": \xE8 una cartella");
  }
  // Shared as the appends and stamps of other copies need it: they write, and
  // an append asks for DELETE access to remove a file it made and failed.
  Handle handle(CreateFileW(path_of(file).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.ok()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Status::NotFound("il file " + describe(file) + " non esiste");
    }
    return windows_error("impossibile aprire " + describe(file), error);
  }
  contents->clear();
  // A device or pipe in place of the file (NUL, CON, a named pipe) would never
  // end, or block: it holds no text.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return Status::Ok();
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

namespace {

// Exclusive lock on the whole file, waiting for other appends to finish.
bool lock_whole(HANDLE handle) {
  OVERLAPPED at{};
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

bool delete_pending(HANDLE handle) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

// What a file that ends at `end` needs before a new record, so that the record
// starts a line of its own: nothing after a line end, an LF after a lone CR,
// CR LF after any other byte (a torn record, a last line written by hand).
// Returns the error of reading the last byte, 0 when it was read.
DWORD line_end_needed(HANDLE handle, LARGE_INTEGER end, std::string_view* needed) {
  *needed = {};
  if (end.QuadPart == 0) return 0;
  OVERLAPPED at{};
  const std::uint64_t last_at = static_cast<std::uint64_t>(end.QuadPart) - 1;
  at.Offset = static_cast<DWORD>(last_at);
  at.OffsetHigh = static_cast<DWORD>(last_at >> 32);
  char last = 0;
  DWORD read = 0;
  if (!ReadFile(handle, &last, 1, &read, &at)) return GetLastError();
  if (read != 1) return ERROR_HANDLE_EOF;
  if (last == '\n') return 0;
  *needed = last == '\r' ? "\n" : "\r\n";
  return 0;
}

// Marks an open file to go when its last handle closes.
void delete_on_close(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

Status AppFolder::append(AppFile file, std::string_view record) const {
  const std::string refused = "impossibile scrivere " + describe(file) + ": ";
  for (;;) {
    // Others may read and append meanwhile; the lock below orders the appends.
    // A reparse point (a symbolic link, a junction) is opened as itself, and
    // refused below.
    Handle handle(CreateFileW(path_of(file).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.ok()) {
      return windows_error("impossibile aprire in scrittura " + describe(file), GetLastError());
    }
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
      return windows_error("impossibile scrivere " + describe(file), GetLastError());
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      return Status::IoError(refused + "\xE8 un collegamento simbolico");
    }
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Status::IoError(refused + "non \xE8 un file regolare");
    }
    if (!lock_whole(handle.get())) {
      const DWORD error = GetLastError();
      // Nothing is written without the lock, and a file made just now goes again.
      if (created) delete_on_close(handle.get());
      return windows_error("impossibile scrivere " + describe(file), error);
    }
    // A writer that had just made the file failed and removed it while this
    // call waited: start again on the file now at the path.
    if (delete_pending(handle.get())) continue;

    LARGE_INTEGER former{};
    const LARGE_INTEGER zero{};
    DWORD error = 0;
    std::string_view line_end;
    std::string ended;  // the record after the line end of a torn tail
    std::string_view bytes = record;
    if (!SetFilePointerEx(handle.get(), zero, &former, FILE_END)) {
      error = GetLastError();
    } else if (!record.empty()) {
      error = line_end_needed(handle.get(), former, &line_end);
      if (!line_end.empty()) bytes = ended = std::string(line_end) += record;
    }
    // The read of the last byte moved the file pointer: the write goes at the end.
    if (error == 0 && !SetFilePointerEx(handle.get(), zero, nullptr, FILE_END)) {
      error = GetLastError();
    }
    if (error == 0 && bytes.size() > MAXDWORD) error = ERROR_FILE_TOO_LARGE;
    if (error == 0) {
      DWORD written = 0;
      if (!WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr)) {
        error = GetLastError();
      } else if (written != bytes.size()) {
        error = ERROR_DISK_FULL;
      } else if (!FlushFileBuffers(handle.get())) {
        error = GetLastError();
      }
    }
    if (error != 0) {
      if (created) {
        // The file did not exist before this call: it goes again.
        delete_on_close(handle.get());
      } else if (SetFilePointerEx(handle.get(), former, nullptr, FILE_BEGIN)) {
        // Drop a partial record: the file keeps exactly what it held before.
        SetEndOfFile(handle.get());
      }
    }
    // Closing releases the lock.
    if (!handle.close() && error == 0) error = GetLastError();
    if (error != 0) return windows_error("impossibile scrivere " + describe(file), error);
    return Status::Ok();
  }
}

bool AppFolder::ends_open(AppFile file) const {
  Handle handle(CreateFileW(path_of(file).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  std::string_view needed;
  return handle.ok() && GetFileType(handle.get()) == FILE_TYPE_DISK &&
         GetFileSizeEx(handle.get(), &size) && line_end_needed(handle.get(), size, &needed) == 0 &&
         needed == "\r\n";
}

Status AppFolder::stamp(AppFile file, FileStamp* stamp) const {
  const std::filesystem::path path = path_of(file);
  Handle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.ok()) return windows_error(path_text(path), GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(handle.get(), &info) ||
      !GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic)) {
    return windows_error(path_text(path), GetLastError());
  }
  stamp->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp->modified = basic.LastWriteTime.QuadPart;
  stamp->changed = basic.ChangeTime.QuadPart;
  stamp->file_id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return Status::Ok();
}

Status replace_file(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path temporary = file;
  temporary += ".new";
  DWORD error = 0;
  {
    // A new file, made here by this call; what a leftover held goes.
    DeleteFileW(temporary.c_str());
    Handle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.ok()) {
      return windows_error("impossibile creare \"" + path_text(temporary) + "\"", GetLastError());
    }
    DWORD written = 0;
    if (text.size() > MAXDWORD) {
      error = ERROR_FILE_TOO_LARGE;
    } else if (!WriteFile(handle.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr)) {
      error = GetLastError();
    } else if (written != text.size()) {
      error = ERROR_DISK_FULL;
    } else if (!FlushFileBuffers(handle.get())) {
      error = GetLastError();
    }
    if (!handle.close() && error == 0) error = GetLastError();
  }
  if (error == 0 && !MoveFileExW(temporary.c_str(), file.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    return windows_error("impossibile scrivere \"" + path_text(file) + "\"", error);
  }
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

std::vector<std::string> program_arguments(int, char**) {
  // The narrow argv holds the ANSI code page's look-alikes of other
  // characters; the wide command line holds every path as typed.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    arguments.push_back(path_utf8(std::filesystem::path(wide[i])));
  }
  if (wide != nullptr) LocalFree(wide);
  return arguments;
}

}  // namespace ilvea
