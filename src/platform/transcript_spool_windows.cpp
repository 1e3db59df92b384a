// The transcript's spool file on Windows: deleted when its handle closes.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/transcript_spool.h"

namespace ilvea {
namespace {

OVERLAPPED at_offset(std::uint64_t at) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  return where;
}

class WindowsSpoolFile final : public SpoolFile {
 public:
  explicit WindowsSpoolFile(HANDLE handle) : handle_(handle) {}
  ~WindowsSpoolFile() override { CloseHandle(handle_); }
  WindowsSpoolFile(const WindowsSpoolFile&) = delete;
  WindowsSpoolFile& operator=(const WindowsSpoolFile&) = delete;

  std::size_t write_at(std::uint64_t at, std::string_view bytes) override {
    OVERLAPPED where = at_offset(at);
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    return WriteFile(handle_, bytes.data(), size, &written, &where) ? written : 0;
  }
  std::size_t read_at(std::uint64_t at, char* buffer, std::size_t size) override {
    OVERLAPPED where = at_offset(at);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    return ReadFile(handle_, buffer, want, &got, &where) ? got : 0;
  }
  bool cut() override {
    const LARGE_INTEGER zero{};
    return SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN) && SetEndOfFile(handle_);
  }

 private:
  const HANDLE handle_;
};

}  // namespace

std::unique_ptr<SpoolFile> open_spool_file(const std::filesystem::path& folder) {
  // A name of its own per spool; nobody else may open it, and it goes on close.
  static std::atomic<unsigned> made{0};
  const std::filesystem::path path =
      folder / (L".ilvea-transcript-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(made++));
  const HANDLE handle = CreateFileW(
      path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsSpoolFile>(handle);
}

}  // namespace ilvea
