#include "platform/link_fifo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "temp_folder.h"

namespace ilvea {
namespace {

using testing::TempFolder;

using std::filesystem::path;

void make_fifo(const path& fifo) { ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo; }

// The read end of a FIFO, as a client holds it: open before anything is
// written, drained by a thread of its own. The pipe is shrunk to one page, so a
// longer line can only get through in parts while the reader reads.
class PipeReader {
 public:
  explicit PipeReader(const path& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
    EXPECT_GE(fd_, 0) << fifo;
    ::fcntl(fd_, F_SETPIPE_SZ, 4096);
  }
  ~PipeReader() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  /// What the pipe holds now, read without waiting.
  std::string waiting() {
    std::string data;
    char buffer[1024];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
  }

  /// Starts reading; the result holds the first `count` lines (without their
  /// LF), or fewer when 10 s pass first.
  std::future<std::vector<std::string>> read_lines(std::size_t count) {
    return std::async(std::launch::async, [this, count] {
      std::string data;
      std::vector<std::string> lines;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[1024];  // smaller than a long line, as a client's reads may be
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) continue;
        data.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = data.find('\n')) != std::string::npos;) {
          lines.push_back(data.substr(0, end));
          data.erase(0, end + 1);
        }
      }
      return lines;
    });
  }

 private:
  int fd_;
};

// A process id that has just ended.
pid_t dead_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void set_age(const path& file, std::chrono::seconds age) {
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

TEST(FifoLinkTest, DeliversEveryTextWholeAndInOrder) {
  TempFolder folder;
  const path fifo = folder.path() / "weechat_fifo_1";
  make_fifo(fifo);
  const std::string long_text = std::string(6000, 'a') + "\xE8" + std::string(3000, 'b');
  const struct {
    std::string text;
    RelayKind kind;
    std::string line;
  } cases[] = {
      {"Ilvea mIRC Bot Attivato", RelayKind::kSay, "*Ilvea mIRC Bot Attivato"},
      {"perch\xE9 \xE8 cos\xEC, citt\xE0 [nascosto]", RelayKind::kSay,
       "*perch\xC3\xA9 \xC3\xA8 cos\xC3\xAC, citt\xC3\xA0 [nascosto]"},
      {"/quit a tutti", RelayKind::kSay, "*//quit a tutti"},
      {" /non comando", RelayKind::kSay, "* /non comando"},
      {"/me ti dice CIAO!!!", RelayKind::kCommand, "*/me ti dice CIAO!!!"},
      {"uno\r\ndue\rtre\nquattro", RelayKind::kSay, "*uno  due tre quattro"},
      {long_text, RelayKind::kSay,
       "*" + std::string(6000, 'a') + "\xC3\xA8" + std::string(3000, 'b')},
      {"", RelayKind::kSay, "*"},
  };
  PipeReader reader(fifo);
  auto arrived = reader.read_lines(std::size(cases));
  const auto link = make_fifo_link(fifo, {});
  for (const auto& c : cases) {
    const Status status = link->relay(c.text, c.kind);
    EXPECT_TRUE(status.ok()) << c.text.substr(0, 40) << ": " << status.message();
  }
  const std::vector<std::string> lines = arrived.get();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], cases[i].line) << "case " << i;
  }
}

struct Failure {
  const char* name;
  std::function<path(const path& folder)> make;  // makes the case, returns the pipe's path
  const char* message;                           // part of the expected message
};

TEST(FifoLinkTest, UnreachablePipeFails) {
  const Failure failures[] = {
      {"missing", [](const path& f) { return f / "weechat_fifo_1"; }, "non esiste"},
      {"no reader (a client's pipe left behind)",
       [](const path& f) {
         make_fifo(f / "weechat_fifo_1");
         return f / "weechat_fifo_1";
       },
       "nessun programma legge la pipe"},
      {"regular file",
       [](const path& f) {
         std::ofstream(f / "weechat_fifo_1") << "keep";
         return f / "weechat_fifo_1";
       },
       "non \xE8 una pipe"},
      {"link to a pipe",
       [](const path& f) {
         make_fifo(f / "real");
         std::filesystem::create_symlink(f / "real", f / "weechat_fifo_1");
         return f / "weechat_fifo_1";
       },
       "\xE8 un collegamento simbolico"},
      {"another user's pipe",
       [](const path& f) {
         make_fifo(f / "weechat_fifo_1");
         // Only root can give a file away; elsewhere the case is left out.
         if (::chown((f / "weechat_fifo_1").c_str(), ::geteuid() + 1, ::getegid()) != 0)
           return path();
         return f / "weechat_fifo_1";
       },
       "appartiene a un altro utente"},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    TempFolder folder;
    const path fifo = failure.make(folder.path());
    if (fifo.empty()) continue;
    const Status status = make_fifo_link(fifo, {})->relay("ciao", RelayKind::kSay);
    EXPECT_EQ(status.code(), Status::Code::kUnavailable);
    EXPECT_NE(status.message().find(failure.message), std::string::npos) << status.message();
    // The message names the client, and the path stands on a line of its own.
    EXPECT_NE(status.message().find("WeeChat"), std::string::npos) << status.message();
    EXPECT_NE(status.message().find("\n\"" + fifo.string() + "\"\n"), std::string::npos)
        << status.message();
  }
  // What stood at the path is left as it was.
  TempFolder folder;
  std::ofstream(folder.path() / "file") << "keep";
  EXPECT_FALSE(make_fifo_link(folder.path() / "file", {})->relay("x", RelayKind::kSay).ok());
  std::ifstream in(folder.path() / "file");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

// A client that stops reading fills its pipe: a line that does not fit waits,
// then fails whole. Nothing of it stays in the pipe, where the client would
// glue it to the next line it reads.
TEST(FifoLinkTest, FullPipeTakesWholeLinesOrNothing) {
  TempFolder folder;
  const path fifo = folder.path() / "weechat_fifo_1";
  make_fifo(fifo);
  PipeReader reader(fifo);  // longer lines than its one page, read only later
  const auto link = make_fifo_link(fifo, {});
  const std::string first(6000, 'a');
  const std::string second(6000, 'b');
  ASSERT_TRUE(link->relay(first, RelayKind::kSay).ok());
  const Status full = link->relay(second, RelayKind::kSay);
  EXPECT_EQ(full.code(), Status::Code::kUnavailable);
  EXPECT_NE(full.message().find("\xE8 piena"), std::string::npos) << full.message();
  // A line that no pipe is grown to hold is refused at once.
  const Status too_long = link->relay(std::string(2 << 20, 'c'), RelayKind::kSay);
  EXPECT_NE(too_long.message().find("pi\xF9 lunga"), std::string::npos) << too_long.message();

  auto arrived = reader.read_lines(3);
  ASSERT_TRUE(link->relay("dopo", RelayKind::kSay).ok());
  ASSERT_TRUE(link->relay(second, RelayKind::kSay).ok());
  EXPECT_EQ(arrived.get(), (std::vector<std::string>{"*" + first, "*dopo", "*" + second}));
}

TEST(FifoLinkTest, ClientGoneFailsAndAReturningClientIsReachedAgain) {
  TempFolder folder;
  const path fifo = folder.path() / "weechat_fifo_1";
  make_fifo(fifo);
  const auto link = make_fifo_link(fifo, {});
  {
    PipeReader reader(fifo);
    auto arrived = reader.read_lines(1);
    ASSERT_TRUE(link->relay("prima", RelayKind::kSay).ok());
    EXPECT_EQ(arrived.get(), std::vector<std::string>{"*prima"});
  }
  // The reader has closed its end: the write fails (no SIGPIPE ends the test).
  const Status gone = link->relay("seconda", RelayKind::kSay);
  EXPECT_EQ(gone.code(), Status::Code::kUnavailable);
  EXPECT_NE(gone.message().find("ha chiuso la pipe"), std::string::npos) << gone.message();

  // A client that restarts makes a new pipe at the same path.
  std::filesystem::remove(fifo);
  make_fifo(fifo);
  PipeReader reader(fifo);
  auto arrived = reader.read_lines(1);
  ASSERT_TRUE(link->relay("terza", RelayKind::kSay).ok());
  EXPECT_EQ(arrived.get(), std::vector<std::string>{"*terza"});
}

// Between two relays the client's pipe is replaced at the same path while the
// old one is still held open (a restarted client, a second one): the next line
// goes to what the path names now, or fails if that is no pipe, and never
// into the old pipe. A relay writes before it returns, so each pipe is read
// at once.
TEST(FifoLinkTest, PipeReplacedAtTheSamePathIsReachedAndTheOldOneLeft) {
  const struct {
    const char* name;
    bool fifo;  // the new file is a pipe with a reader, else a regular file
  } cases[] = {{"new pipe", true}, {"regular file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const path fifo = folder.path() / "weechat_fifo_1";
    make_fifo(fifo);
    const auto link = make_fifo_link(fifo, {});
    PipeReader old_reader(fifo);
    ASSERT_TRUE(link->relay("prima", RelayKind::kSay).ok());
    EXPECT_EQ(old_reader.waiting(), "*prima\n");

    std::filesystem::remove(fifo);
    std::optional<PipeReader> new_reader;
    if (c.fifo) {
      make_fifo(fifo);
      new_reader.emplace(fifo);
    } else {
      std::ofstream(fifo) << "keep";
    }
    const Status status = link->relay("seconda", RelayKind::kSay);
    EXPECT_EQ(status.ok(), c.fifo) << status.message();
    if (new_reader) {
      EXPECT_EQ(new_reader->waiting(), "*seconda\n");
    }
    EXPECT_EQ(old_reader.waiting(), "");
  }
}

TEST(FifoLinkTest, DiscoveryPicksTheNewestLivePipe) {
  TempFolder runtime, data;
  const path older = runtime.path() / ("weechat_fifo_" + std::to_string(::getpid()));
  const path newest = data.path() / ("weechat_fifo_" + std::to_string(::getppid()));
  const path stale = runtime.path() / ("weechat_fifo_" + std::to_string(dead_pid()));
  const path not_fifo = data.path() / "weechat_fifo_1";  // pid 1 always runs
  const path not_pid = data.path() / "weechat_fifo_x";
  for (const path& fifo : {older, newest, stale, not_pid}) make_fifo(fifo);
  std::ofstream(not_fifo) << "";
  set_age(older, std::chrono::seconds(60));
  set_age(newest, std::chrono::seconds(30));
  for (const path& later : {stale, not_fifo, not_pid}) set_age(later, std::chrono::seconds(0));

  const std::vector<path> folders = {runtime.path(), data.path() / "missing", data.path()};
  EXPECT_EQ(find_weechat_fifo(folders), newest);

  PipeReader reader(newest);
  auto arrived = reader.read_lines(1);
  ASSERT_TRUE(make_fifo_link({}, folders)->relay("trovata", RelayKind::kSay).ok());
  EXPECT_EQ(arrived.get(), std::vector<std::string>{"*trovata"});
}

TEST(FifoLinkTest, NoLivePipeFoundFailsNamingTheFolders) {
  TempFolder folder;
  make_fifo(folder.path() / ("weechat_fifo_" + std::to_string(dead_pid())));
  EXPECT_EQ(find_weechat_fifo({folder.path()}), path());
  const Status status = make_fifo_link({}, {folder.path()})->relay("ciao", RelayKind::kSay);
  EXPECT_EQ(status.code(), Status::Code::kUnavailable);
  EXPECT_NE(status.message().find("nessuna pipe weechat_fifo_<pid>"), std::string::npos);
  EXPECT_NE(status.message().find("\n\"" + folder.path().string() + "\"\n"), std::string::npos)
      << status.message();
  EXPECT_NE(status.message().find("/fifo enable"), std::string::npos);
}

TEST(FifoLinkTest, FoldersComeFromWeeChatsVariables) {
  const char* names[] = {"WEECHAT_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                         "HOME"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(name);
  }
  ::setenv("HOME", "/h", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(weechat_fifo_folders(), (std::vector<path>{"/run/user/7/weechat", "/h/.cache/weechat",
                                                       "/h/.local/share/weechat", "/h/.weechat"}));
  ::setenv("WEECHAT_HOME", "/w", 1);
  ::setenv("XDG_CACHE_HOME", "/c", 1);
  ::setenv("XDG_DATA_HOME", "/d", 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(weechat_fifo_folders(),
            (std::vector<path>{"/w", "/c/weechat", "/d/weechat", "/h/.weechat"}));
  for (const auto& [name, value] : saved) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
}

TEST(MakeIrcLinkTest, SettingsChooseThePipeOrSayWhatIsWrong) {
  TempFolder folder;
  const path fifo = folder.path() / "pipe";
  make_fifo(fifo);
  PipeReader reader(fifo);
  auto arrived = reader.read_lines(1);
  Settings chosen = Settings::parse("[irc]\nfifo = " + fifo.string() + "\n");
  ASSERT_TRUE(make_irc_link(chosen)->relay("scelta", RelayKind::kSay).ok());
  EXPECT_EQ(arrived.get(), std::vector<std::string>{"*scelta"});

  const Status status =
      make_irc_link(Settings::parse("[irc]\nlink = dde\n"))->relay("x", RelayKind::kSay);
  EXPECT_EQ(status.code(), Status::Code::kUnavailable);
  EXPECT_NE(status.message().find("irc.link vale \"dde\""), std::string::npos) << status.message();
  EXPECT_NE(status.message().find("fifo"), std::string::npos) << status.message();
}

}  // namespace
}  // namespace ilvea
