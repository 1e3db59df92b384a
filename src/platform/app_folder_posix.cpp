// The application folder on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app_env.h"
#include "platform/app_folder.h"
#include "platform/system_text.h"

namespace ilvea {
namespace {

// Files of this size or more are read in kParts parts side by side.
constexpr std::size_t kPartsFrom = std::size_t{8} << 20;
constexpr std::size_t kParts = 8;

// Has the pages of memory[0, size) made present, in parts side by side:
// a fault per page costs microseconds, and a large text's first touch on
// one thread would take longer than reading it. Where the system cannot,
// the pages come on first touch as before.
void make_present(char* memory, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) / page * page;
  if (end <= begin) return;
  const std::uintptr_t part = (end - begin) / kParts / page * page;
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < kParts; ++i) {
    const std::uintptr_t from = begin + i * part;
    const std::uintptr_t to = i + 1 == kParts ? end : from + part;
    workers.emplace_back([from, to] {
      (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
  }
  for (std::thread& worker : workers) worker.join();
#else
  (void)memory;
  (void)size;
#endif
}

Status posix_error(std::string context, int error) {
  return Status::IoError(std::move(context) + ": " + errno_text(error));
}

// A write past the file size limit fails with EFBIG, as any failed write,
// instead of ending the program by SIGXFSZ halfway through a record (or
// through a line of its output, when that goes to a file). Set when the
// program starts, for every program that has an application folder.
const bool file_size_signal_ignored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; returns the error of the close, 0 when it succeeded.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Opens the file for an append (and the read of its last byte): never through
// a symbolic link, never blocking on a pipe. `created` tells whether this call
// made the file.
int open_for_append(const char* path, bool* created) {
  constexpr int kFlags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  for (;;) {
    int fd = ::open(path, kFlags);
    if (fd >= 0 || errno != ENOENT) {
      *created = false;
      return fd;
    }
    fd = ::open(path, kFlags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) {
      *created = fd >= 0;
      return fd;
    }
    // Another process made it in between: open that one.
  }
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a file of `size` bytes needs before a new record, so that the record
// starts a line of its own: nothing after a line end, an LF after a lone CR
// (the two make CR LF), CR LF after any other byte (a record torn by a crash,
// a last line written by hand). Fails when the last byte cannot be read.
int line_end_needed(int fd, off_t size, std::string_view* needed) {
  *needed = {};
  if (size == 0) return 0;
  char last = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, &last, 1, size - 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? errno : EIO;
  }
  if (last == '\n') return 0;
  *needed = last == '\r' ? "\n" : "\r\n";
  return 0;
}

// A file made by an append is on disk once its folder is.
int sync_folder(const std::filesystem::path& folder) {
  Descriptor descriptor(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.get() < 0) return errno;
  return ::fsync(descriptor.get()) == 0 ? 0 : errno;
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
  Descriptor descriptor(fd);
  contents->clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    return Status::IoError("impossibile leggere " + describe(file) + ": \xE8 una cartella");
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A device or pipe in place of the file (/dev/full, /dev/zero) would never
    // end, or block: it holds no text.
    return Status::Ok();
  }
  // Read straight into the text, in as few calls as the system allows, with
  // room for what a run appends (room that is not touched takes no memory). A
  // large file is read in parts side by side; what it gains meanwhile follows.
  const std::size_t expected = static_cast<std::size_t>(info.st_size);
  contents->reserve(expected + expected / 8 + (1 << 16));
  std::size_t got = 0;
  if (expected >= kPartsFrom) {
    make_present(contents->data(), expected);
    contents->resize(expected);
    std::size_t part_size = expected / kParts;
    std::array<int, kParts> errors{};
    std::array<std::size_t, kParts> read{};
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < kParts; ++i) {
      readers.emplace_back([&, i] {
        const std::size_t begin = i * part_size;
        const std::size_t end = i + 1 == kParts ? expected : begin + part_size;
        while (begin + read[i] < end) {
          const ssize_t n = ::pread(fd, contents->data() + begin + read[i], end - begin - read[i],
                                    static_cast<off_t>(begin + read[i]));
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) errors[i] = errno;
          if (n <= 0) return;
          read[i] += static_cast<std::size_t>(n);
        }
      });
    }
    for (std::thread& reader : readers) reader.join();
    for (std::size_t i = 0; i < kParts; ++i) {
      if (errors[i] != 0) {
        contents->clear();
        return posix_error("impossibile leggere " + describe(file), errors[i]);
      }
      const std::size_t end = i + 1 == kParts ? expected : (i + 1) * part_size;
      if (i * part_size + read[i] < end) {  // the file shrank meanwhile: read what is there
        contents->clear();
        got = 0;
        part_size = 0;
        break;
      }
    }
    if (part_size != 0) got = expected;
    if (::lseek(fd, static_cast<off_t>(got), SEEK_SET) < 0) {
      contents->clear();
      return posix_error("impossibile leggere " + describe(file), errno);
    }
  }
  for (;;) {
    if (contents->size() - got < (1 << 16)) contents->resize(std::max(got + (1 << 16), expected));
    const ssize_t n = ::read(fd, contents->data() + got, contents->size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      contents->clear();
      return posix_error("impossibile leggere " + describe(file), errno);
    }
    got += static_cast<std::size_t>(n);
  }
  contents->resize(got);
  return Status::Ok();
}

Status AppFolder::read_from(AppFile file, std::uint64_t offset, std::string* contents) const {
  if (offset == 0) return read(file, contents);
  const int fd = ::open(path_of(file).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return Status::NotFound("il file " + describe(file) + " non esiste");
    return posix_error("impossibile aprire " + describe(file), errno);
  }
  Descriptor descriptor(fd);
  contents->clear();
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return Status::IoError("impossibile leggere " + describe(file) + ": non \xE8 un file regolare");
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      contents->clear();
      return posix_error("impossibile leggere " + describe(file), errno);
    }
    contents->append(buffer, static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return Status::Ok();
}

Status AppFolder::append(AppFile file, const Env::Pieces& pieces) const {
  const std::string path = path_of(file).string();
  const std::string refused = "impossibile scrivere " + describe(file) + ": ";
  int error = 0;
  bool created = false;
  std::optional<Descriptor> descriptor;
  struct stat info {};
  for (;;) {
    const int fd = open_for_append(path.c_str(), &created);
    if (fd < 0) {
      error = errno;
      if (error == ELOOP) return Status::IoError(refused + "\xE8 un collegamento simbolico");
      // A pipe with no reader.
      if (error == ENXIO) return Status::IoError(refused + "non \xE8 un file regolare");
      return posix_error("impossibile aprire in scrittura " + describe(file), error);
    }
    descriptor.emplace(fd);
    if (::fstat(fd, &info) != 0)
      return posix_error("impossibile scrivere " + describe(file), errno);
    if (!S_ISREG(info.st_mode)) return Status::IoError(refused + "non \xE8 un file regolare");
    // Appends of other processes wait while this one writes, syncs and maybe
    // cuts back, so a cut-back removes only this record's bytes.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error = errno;
      // No lock (ENOLCK on some network file systems): nothing is written,
      // and a file made just now goes again.
      if (created) ::unlink(path.c_str());
      return posix_error("impossibile scrivere " + describe(file), error);
    }
    // The file may have been removed or replaced while this call waited (a
    // writer that had just made it failed and removed it): then start again on
    // the file now at the path.
    struct stat now {};
    if (::fstat(fd, &info) == 0 && ::lstat(path.c_str(), &now) == 0 && same_file(info, now)) break;
    descriptor.reset();
  }
  const int fd = descriptor->get();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const off_t former = info.st_size;
  // A tail without its line end (a torn record, a line written by hand) is
  // ended before the record's first byte, so the record starts a line of its
  // own; an empty record changes nothing.
  std::string_view line_end;
  error = line_end_needed(fd, former, &line_end);
  std::size_t written = 0;
  const auto write_bytes = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
      }
      written += static_cast<std::size_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  // The line end goes in the same write as the record's first piece.
  const auto write_all = [&](std::string_view piece) {
    if (piece.empty() || line_end.empty()) return write_bytes(piece);
    std::string ended(line_end);
    line_end = {};
    ended += piece;
    return write_bytes(ended);
  };
  const bool whole = error == 0 && pieces(write_all);
  if (!whole && error == 0) error = EIO;  // the record could not be gathered
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0 && created) error = sync_folder(folder_);
  if (error != 0) {
    // What this call wrote goes; with nothing written there is nothing to cut.
    if (created) {
      // The file did not exist before this call: it goes again.
      ::unlink(path.c_str());
    } else if (written > 0 && ::ftruncate(fd, former) != 0) {
      // Nothing more can be done; the error below still reaches the user.
    }
  }
  // Closing releases the lock.
  const int closed = descriptor->close();
  if (error == 0) error = closed;
  if (error != 0) return posix_error("impossibile scrivere " + describe(file), error);
  return Status::Ok();
}

bool AppFolder::ends_open(AppFile file) const {
  Descriptor descriptor(::open(path_of(file).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (descriptor.get() < 0 || ::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  std::string_view needed;
  return line_end_needed(descriptor.get(), info.st_size, &needed) == 0 && needed == "\r\n";
}

Status AppFolder::stamp(AppFile file, FileStamp* stamp) const {
  const std::filesystem::path path = path_of(file);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return posix_error(path_text(path), errno);
  stamp->size = static_cast<std::uint64_t>(info.st_size);
  stamp->modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp->changed =
      static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
  stamp->file_id = static_cast<std::uint64_t>(info.st_ino);
  return Status::Ok();
}

namespace {

// A name beside `file` that no other call uses: this process's id and a
// count, made by this call (O_EXCL) and never through a link.
int create_temporary(const std::filesystem::path& file, std::filesystem::path* temporary) {
  static std::atomic<unsigned> made{0};
  for (;;) {
    *temporary = file;
    *temporary += ".new-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    const int fd =
        ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

}  // namespace

namespace {

// Writes `pieces` to a new file beside `file` and renames it over it; `sync`:
// flushed to disk first, and the folder after. Stops, removing the new file,
// once `abandon` is set, looking at it every 1 MiB.
Status replace_with(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                    const std::atomic<bool>* abandon, bool sync) {
  constexpr std::size_t kMost = std::size_t{1} << 20;
  std::filesystem::path temporary;
  Descriptor descriptor(create_temporary(file, &temporary));
  if (descriptor.get() < 0) {
    return posix_error("impossibile creare \"" + path_text(temporary) + "\"", errno);
  }
  int error = 0;
  for (const std::string_view text : pieces) {
    std::size_t written = 0;
    while (written < text.size() && error == 0) {
      if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) error = ECANCELED;
      const std::size_t most = abandon != nullptr ? kMost : text.size() - written;
      const ssize_t n = error != 0 ? 0
                                   : ::write(descriptor.get(), text.data() + written,
                                             std::min(most, text.size() - written));
      if (n >= 0) {
        written += static_cast<std::size_t>(n);
      } else if (errno != EINTR) {
        error = errno;
      }
    }
  }
  if (error == 0 && sync && ::fsync(descriptor.get()) != 0) error = errno;
  const int closed = descriptor.close();
  if (error == 0) error = closed;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return posix_error("impossibile scrivere \"" + path_text(file) + "\"", error);
  }
  if (!sync) return Status::Ok();
  // The rename itself is on disk once the folder is synced.
  Descriptor folder(::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return Status::Ok();
}

}  // namespace

Status replace_file(const std::filesystem::path& file, std::string_view text) {
  return replace_with(file, std::span(&text, 1), nullptr, true);
}

Status replace_file(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                    const std::atomic<bool>& abandon) {
  return replace_with(file, pieces, &abandon, false);
}

std::filesystem::path program_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return program.parent_path();
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

Status LockedFile::open(const std::filesystem::path& file) {
  path_ = file;
  const std::string name = quoted_path_text(file);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return Status::IoError(name + " \xE8 un collegamento simbolico");
    if (errno == ENXIO) return Status::IoError(name + " non \xE8 un file regolare");
    return posix_error("impossibile aprire " + name, errno);
  }
  fd_ = fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return posix_error("impossibile leggere " + name, errno);
  if (!S_ISREG(info.st_mode)) return Status::IoError(name + " non \xE8 un file regolare");
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == ENOLCK || errno == EOPNOTSUPP) break;  // a file system without locks
    if (errno != EINTR) return posix_error("impossibile bloccare " + name, errno);
  }
  return Status::Ok();
}

Status LockedFile::read(std::string* text, std::size_t most) const {
  text->assign(most + 1, '\0');
  std::size_t got = 0;
  while (got < text->size()) {
    const ssize_t n = ::pread(fd_, text->data() + got, text->size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return posix_error("impossibile leggere " + quoted_path_text(path_), errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text->resize(got);
  if (got > most) return Status::IoError(quoted_path_text(path_) + " \xE8 troppo grande");
  return Status::Ok();
}

Status LockedFile::write(std::string_view text) const {
  std::size_t written = 0;
  int error = 0;
  while (written < text.size() && error == 0) {
    const ssize_t n =
        ::pwrite(fd_, text.data() + written, text.size() - written, static_cast<off_t>(written));
    if (n >= 0) {
      written += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && ::ftruncate(fd_, static_cast<off_t>(text.size())) != 0) error = errno;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (error != 0) return posix_error("impossibile scrivere " + quoted_path_text(path_), error);
  return Status::Ok();
}

}  // namespace ilvea
