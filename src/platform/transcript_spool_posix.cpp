// The transcript's spool file on POSIX systems.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/transcript_spool.h"

namespace ilvea {
namespace {

class PosixSpoolFile final : public SpoolFile {
 public:
  explicit PosixSpoolFile(int fd) : fd_(fd) {}
  ~PosixSpoolFile() override { ::close(fd_); }
  PosixSpoolFile(const PosixSpoolFile&) = delete;
  PosixSpoolFile& operator=(const PosixSpoolFile&) = delete;

  std::size_t write_at(std::uint64_t at, std::string_view bytes) override {
    for (;;) {
      const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return 0;
    }
  }
  std::size_t read_at(std::uint64_t at, char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(at));
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return 0;
    }
  }
  bool cut() override { return ::ftruncate(fd_, 0) == 0; }

 private:
  const int fd_;
};

}  // namespace

std::unique_ptr<SpoolFile> open_spool_file(const std::filesystem::path& folder) {
#if defined(O_TMPFILE)
  // Linux: a file that never has a name.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return std::make_unique<PosixSpoolFile>(fd);
#endif
  std::string name = (folder / ".ilvea-transcript-XXXXXX").string();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);  // made 0600
  if (named < 0) return nullptr;
  ::unlink(name.c_str());
  return std::make_unique<PosixSpoolFile>(named);
}

}  // namespace ilvea
