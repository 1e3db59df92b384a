// The application folder on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/app_folder.h"

namespace ilvea {
namespace {

Status posix_error(std::string context, int error) {
  return Status::IoError(std::move(context) + ": " + std::strerror(error));
}

}  // namespace

Status AppFolder::read(AppFile file, std::string* contents) const {
  // Not blocking, so that opening a pipe with no writer cannot hang.
  const int fd = ::open(path_of(file).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      return Status::NotFound("il file " + describe(file) + " non esiste");
    }
    return posix_error("impossibile aprire " + describe(file), error);
  }
  contents->clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Status::IoError("impossibile leggere " + describe(file) + ": \xE8 una cartella");
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A device or pipe in place of the file (/dev/full, /dev/zero) would never
    // end, or block: it holds no text.
    ::close(fd);
    return Status::Ok();
  }
  contents->reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return posix_error("impossibile leggere " + describe(file), error);
    }
    contents->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Status::Ok();
}

Status AppFolder::append(AppFile file, std::string_view record) const {
  // Opened without blocking, so that a pipe with no reader fails (ENXIO)
  // instead of hanging; the writes then block as usual.
  const int fd =
      ::open(path_of(file).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    return posix_error("impossibile aprire in scrittura " + describe(file), errno);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  int error = 0;
  std::size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::write(fd, record.data() + written, record.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Devices and pipes cannot be synced (EINVAL); what they took is theirs.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (error != 0 && regular) {
    // Drop a partial record, so the file keeps exactly what it held before.
    if (::ftruncate(fd, info.st_size) != 0) {
      // Nothing more can be done; the error below still reaches the user.
    }
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return posix_error("impossibile scrivere " + describe(file), error);
  return Status::Ok();
}

std::filesystem::path program_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return program.parent_path();
}

}  // namespace ilvea
