// The IRC link through WeeChat's fifo plugin.
#include "platform/link_fifo.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <tuple>

#include "core/text.h"
#include "platform/app_folder.h"

namespace ilvea {
namespace {

constexpr std::string_view kFifoPrefix = "weechat_fifo_";
// How long a full pipe may keep a line waiting before the client counts as stuck.
constexpr std::chrono::milliseconds kFullPipeWait(3000);
// The longest line the pipe is grown to hold at once (an unprivileged user's
// limit on Linux, pipe-max-size); a longer one is refused.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// A path in a message stands quoted on a line of its own, so that a message
// box never breaks it and the reader sees at once which file is meant.
std::string line_of(const std::filesystem::path& path) { return "\n\"" + path_text(path) + "\"\n"; }

Status unreachable(std::string message) { return Status::Unavailable(std::move(message)); }

Status os_error(std::string context, const std::filesystem::path& path, int error) {
  return unreachable(std::move(context) + line_of(path) + std::strerror(error));
}

// The line for WeeChat: "*" runs it in the current buffer; a said text that
// begins with "/" gets a second "/" so that WeeChat says it instead of running it.
std::string weechat_line(std::string_view text, RelayKind kind) {
  std::string line = "*";
  if (kind == RelayKind::kSay && !text.empty() && text.front() == '/') line += '/';
  for (char c : cp1252_to_utf8(text)) line += (c == '\r' || c == '\n') ? ' ' : c;
  line += '\n';
  return line;
}

// Keeps SIGPIPE from ending the program while it writes to a pipe whose reader
// may be gone; the write then fails with EPIPE instead.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~SigpipeBlock() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec no_wait{};
      sigtimedwait(&pipe_, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool was_pending_ = false;
};

bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

class FifoLink : public IrcLink {
 public:
  FifoLink(std::filesystem::path fifo, std::vector<std::filesystem::path> folders)
      : fifo_(std::move(fifo)), folders_(std::move(folders)) {}
  ~FifoLink() override { close_pipe(); }

  Status relay(std::string_view text, RelayKind kind) override {
    const std::filesystem::path path = fifo_.empty() ? find_weechat_fifo(folders_) : fifo_;
    if (path.empty()) return no_fifo_found();
    if (!still_open(path)) {
      close_pipe();
      if (Status status = open_pipe(path); !status.ok()) return status;
    }
    Status status = write_line(weechat_line(text, kind));
    if (!status.ok()) close_pipe();
    return status;
  }

 private:
  Status no_fifo_found() const {
    // Each folder on a line of its own.
    std::string where = folders_.empty() ? " (nessuna cartella nota)" : " nelle cartelle:";
    for (const auto& folder : folders_) where += "\n\"" + path_text(folder) + "\"";
    return unreachable("nessuna pipe weechat_fifo_<pid> di un WeeChat in esecuzione" + where +
                       "\nAvvia WeeChat e attiva la pipe con /fifo enable, oppure scrivi il "
                       "percorso della pipe in irc.fifo di ilvea.ini.");
  }

  // True iff the pipe kept open is the one that `path` names now.
  bool still_open(const std::filesystem::path& path) const {
    struct stat info {};
    return fd_ >= 0 && path == open_path_ && ::lstat(path.c_str(), &info) == 0 &&
           info.st_dev == device_ && info.st_ino == inode_;
  }

  Status open_pipe(const std::filesystem::path& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) {
      if (errno == ENOENT) {
        return unreachable("la pipe di WeeChat" + line_of(path) +
                           "non esiste: in WeeChat attiva la pipe con /fifo enable, oppure "
                           "correggi irc.fifo di ilvea.ini.");
      }
      return os_error("impossibile raggiungere la pipe di WeeChat", path, errno);
    }
    // A link could lead anywhere: only the pipe itself is written to.
    if (S_ISLNK(named.st_mode)) {
      return unreachable("la pipe di WeeChat" + line_of(path) +
                         "\xE8 un collegamento simbolico: scrivi in irc.fifo di ilvea.ini il "
                         "percorso della pipe stessa.");
    }
    const Status not_fifo =
        unreachable("il file" + line_of(path) + "non \xE8 una pipe (FIFO) di WeeChat.");
    if (!S_ISFIFO(named.st_mode)) return not_fifo;
    // Another user's pipe is another user's client: what is said there would
    // run in their session.
    const Status not_owned = unreachable(
        "la pipe di WeeChat" + line_of(path) +
        "appartiene a un altro utente: Ilvea scrive solo nella pipe di un WeeChat tuo.");
    if (named.st_uid != ::geteuid()) return not_owned;
    // No reader makes the open fail with ENXIO instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENXIO) {
        return unreachable("nessun programma legge la pipe" + line_of(path) +
                           "WeeChat non \xE8 in esecuzione o ha spento la pipe: avvialo e "
                           "attiva la pipe con /fifo enable.");
      }
      return os_error("impossibile aprire la pipe di WeeChat", path, errno);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISFIFO(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
      ::close(fd);
      return not_fifo;
    }
    if (opened.st_uid != ::geteuid()) {
      ::close(fd);
      return not_owned;
    }
    fd_ = fd;
    open_path_ = path;
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    return Status::Ok();
  }

  // Writes the whole line or nothing of it: a part left in the pipe would be
  // glued by WeeChat to the next line it reads. A line of at most PIPE_BUF
  // bytes goes in one write, which the pipe takes whole or refuses; a longer
  // one waits until the pipe is empty (the pipe grown to hold it, where the
  // system allows) and goes in one write then. A full pipe is waited for up to
  // kFullPipeWait. Only another writer filling the pipe between that look and
  // the write can cut the line; its rest then follows as soon as it can.
  Status write_line(std::string_view line) {
    SigpipeBlock no_sigpipe;
    if (line.size() > PIPE_BUF) {
      if (Status status = make_room(line.size()); !status.ok()) return status;
    }
    auto deadline = std::chrono::steady_clock::now() + kFullPipeWait;
    std::size_t written = 0;
    while (written < line.size()) {
      if (written > 0 || line.size() <= PIPE_BUF || pipe_is_empty()) {
        const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n >= 0) {
          written += static_cast<std::size_t>(n);
          deadline = std::chrono::steady_clock::now() + kFullPipeWait;
          continue;
        }
        if (errno == EINTR) continue;
        if (errno == EPIPE) {
          return unreachable("WeeChat ha chiuso la pipe" + line_of(open_path_) +
                             "Il client non \xE8 pi\xF9 in esecuzione? Avvialo e attiva la "
                             "pipe con /fifo enable.");
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          return os_error("impossibile scrivere nella pipe di WeeChat", open_path_, errno);
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return unreachable("la pipe di WeeChat" + line_of(open_path_) +
                           "\xE8 piena: WeeChat non legge quello che riceve. " +
                           (written == 0 ? "La riga non \xE8 stata inviata."
                                         : "Della riga \xE8 stata inviata solo una parte."));
      }
      // Room for a part is no room for a long line: that waits for the pipe
      // to empty, looking again every few milliseconds.
      const bool whole = written == 0 && line.size() > PIPE_BUF;
      pollfd ready{fd_, POLLOUT, 0};
      const int wait =
          static_cast<int>(std::min<long long>(left.count(), whole ? 5 : left.count()));
      if (::poll(whole ? nullptr : &ready, whole ? 0 : 1, wait) < 0 && errno != EINTR) {
        return os_error("impossibile attendere la pipe di WeeChat", open_path_, errno);
      }
    }
    return Status::Ok();
  }

  // Makes the pipe able to hold `size` bytes at once.
  Status make_room(std::size_t size) {
    long capacity = PIPE_BUF;
#if defined(F_GETPIPE_SZ)
    capacity = ::fcntl(fd_, F_GETPIPE_SZ);
    if (capacity >= 0 && static_cast<std::size_t>(capacity) < size && size <= kLongestLine) {
      const long grown = ::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(size));
      if (grown > capacity) capacity = grown;
    }
#endif
    if (capacity >= 0 && static_cast<std::size_t>(capacity) >= size) return Status::Ok();
    return unreachable("la riga da inviare (" + std::to_string(size) +
                       " byte) \xE8 pi\xF9 lunga di quanto la pipe di WeeChat" +
                       line_of(open_path_) +
                       "possa prendere in una volta: non \xE8 stata inviata.");
  }

  bool pipe_is_empty() const {
    int unread = 0;
    return ::ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0;
  }

  void close_pipe() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_path_.clear();
  }

  std::filesystem::path fifo_;
  std::vector<std::filesystem::path> folders_;
  int fd_ = -1;
  std::filesystem::path open_path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace

std::vector<std::filesystem::path> weechat_fifo_folders() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                              : std::filesystem::path();
  };
  const std::filesystem::path home = variable("HOME");
  const auto xdg = [&](const char* name, const char* fallback) {
    std::filesystem::path base = variable(name);
    if (base.empty() && fallback != nullptr && !home.empty()) base = home / fallback;
    return base.empty() ? base : base / "weechat";
  };
  std::vector<std::filesystem::path> folders;
  for (std::filesystem::path folder :
       {variable("WEECHAT_HOME"), xdg("XDG_RUNTIME_DIR", nullptr), xdg("XDG_CACHE_HOME", ".cache"),
        xdg("XDG_DATA_HOME", ".local/share"),
        home.empty() ? std::filesystem::path() : home / ".weechat"}) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

std::filesystem::path find_weechat_fifo(const std::vector<std::filesystem::path>& folders) {
  std::filesystem::path newest;
  std::tuple<time_t, long, pid_t> newest_key;  // modification time, then pid
  for (const auto& folder : folders) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), last; !error && entry != last;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (!name.starts_with(kFifoPrefix)) continue;
      const std::string_view digits = std::string_view(name).substr(kFifoPrefix.size());
      pid_t pid = 0;
      const auto [end, parsed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
      if (parsed != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
      struct stat info {};
      if (::lstat(entry->path().c_str(), &info) != 0 || !S_ISFIFO(info.st_mode) ||
          info.st_uid != ::geteuid() || !process_runs(pid)) {
        continue;
      }
      const auto key = std::tuple(info.st_mtim.tv_sec, info.st_mtim.tv_nsec, pid);
      if (newest.empty() || key > newest_key) {
        newest_key = key;
        newest = entry->path();
      }
    }
  }
  return newest;
}

std::unique_ptr<IrcLink> make_fifo_link(std::filesystem::path fifo,
                                        std::vector<std::filesystem::path> folders) {
  return std::make_unique<FifoLink>(std::move(fifo), std::move(folders));
}

}  // namespace ilvea
