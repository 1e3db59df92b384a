#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/app_folder.h"
#include "platform/kept_index_file.h"

namespace ilvea {
namespace {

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

 private:
  int fd_;
  std::uint64_t size_;
};

class FileIndexStore final : public IndexStore {
 public:
  explicit FileIndexStore(std::filesystem::path file) : file_(std::move(file)) {}

  Digest digest(std::string_view bytes) const override {
    Digest out{};
    EVP_Digest(bytes.data(), bytes.size(), out.data(), nullptr, EVP_sha256(), nullptr);
    return out;
  }

  std::unique_ptr<IndexReader> open() const override {
    // Only a regular file is read: a pipe or device in its place holds no index.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<FileReader>(fd, static_cast<std::uint64_t>(info.st_size));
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

}  // namespace ilvea
