#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/app_folder.h"
#include "platform/kept_index_file.h"

namespace ilvea {
namespace {

// Room of anonymous memory, its start mapped from a file where it lies: what
// is only read costs no memory beyond the file's cached pages, and a page is
// copied when first written. The file is one that is only ever replaced
// whole, never cut or written in place.
class MappedRoom final : public TextRoom {
 public:
  MappedRoom(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}
  ~MappedRoom() override { ::munmap(data_, capacity_); }
  MappedRoom(const MappedRoom&) = delete;
  MappedRoom& operator=(const MappedRoom&) = delete;

  char* data() override { return data_; }
  std::size_t capacity() const override { return capacity_; }

  static std::unique_ptr<TextRoom> make(int fd, std::uint64_t offset, std::size_t size,
                                        std::size_t capacity) {
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    if (offset % page != 0 || capacity < size || capacity == 0) return nullptr;
    void* const room =
        ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    if (size > 0 && ::mmap(room, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd,
                           static_cast<off_t>(offset)) == MAP_FAILED) {
      ::munmap(room, capacity);
      return nullptr;
    }
    return std::make_unique<MappedRoom>(static_cast<char*>(room), capacity);
  }

 private:
  char* data_;
  std::size_t capacity_;
};

class FileReader final : public IndexReader {
 public:
  FileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileReader() override { ::close(fd_); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  std::uint64_t size() const override { return size_; }

  bool read(char* out, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::read(fd_, out, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  std::unique_ptr<TextRoom> map(std::uint64_t offset, std::size_t size,
                                std::size_t capacity) override {
    if (offset > size_ || size > size_ - offset) return nullptr;
    return MappedRoom::make(fd_, offset, size, capacity);
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class FileReadAt final : public ReadAt {
 public:
  FileReadAt(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileReadAt() override { ::close(fd_); }
  FileReadAt(const FileReadAt&) = delete;
  FileReadAt& operator=(const FileReadAt&) = delete;

  std::uint64_t size() const override { return size_; }

  bool read_at(std::uint64_t offset, char* out, std::size_t size) const override {
    if (offset > size_ || size > size_ - offset) return false;
    while (size > 0) {
      const ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// A regular file opened for reading, and its size; -1 for anything else: a
// pipe or device in its place holds nothing to read.
int open_regular(const std::filesystem::path& file, std::uint64_t& size) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

class FileIndexStore final : public IndexStore {
 public:
  explicit FileIndexStore(std::filesystem::path file) : file_(std::move(file)) {}

  Digest digest(std::string_view bytes) const override {
    Digest out{};
    EVP_Digest(bytes.data(), bytes.size(), out.data(), nullptr, EVP_sha256(), nullptr);
    return out;
  }

  std::unique_ptr<IndexReader> open() const override {
    std::uint64_t size = 0;
    const int fd = open_regular(file_, size);
    if (fd < 0) return nullptr;
    return std::make_unique<FileReader>(fd, size);
  }

  bool replace(std::span<const std::string_view> pieces,
               const std::atomic<bool>& abandon) const override {
    return replace_file(file_, pieces, abandon).ok();
  }

 private:
  std::filesystem::path file_;
};

}  // namespace

std::shared_ptr<const IndexStore> kept_index_file(const std::filesystem::path& folder) {
  return std::make_shared<FileIndexStore>(folder / kKeptIndexName);
}

std::unique_ptr<ReadAt> read_at_file(const std::filesystem::path& file) {
  std::uint64_t size = 0;
  const int fd = open_regular(file, size);
  if (fd < 0) return nullptr;
  return std::make_unique<FileReadAt>(fd, size);
}

}  // namespace ilvea
