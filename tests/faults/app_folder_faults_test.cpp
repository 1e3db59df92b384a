// The application folder's files under real faults: a write cut short by the
// file size limit, another process writing meanwhile, and files that are not
// regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/app_folder.h"
#include "temp_folder.h"

namespace ilvea {
namespace {

namespace fs = std::filesystem;

class AppFolderFaultsTest : public ::testing::Test {
 protected:
  std::string contents(AppFile file) const {
    std::ifstream in(folder_ / AppFolder::file_name(file), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write(AppFile file, const std::string& text) const {
    std::ofstream(folder_ / AppFolder::file_name(file), std::ios::binary) << text;
  }

  const testing::TempFolder temp_;
  const fs::path& folder_ = temp_.path();
};

// Lowers the file size limit for the life of the object; with SIGXFSZ ignored
// a write past it is cut short and the next one fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST_F(AppFolderFaultsTest, WriteCutShortLeavesTheFileAsItWas) {
  const std::string before = "il mare \xE8 blu . \r\n";
  const std::string record = "il cielo \xE8 grigio  . \r\n";
  const AppFolder folder(folder_);
  // Room for nothing, for one byte, and for all but the last byte of the record.
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, record.size() - 1}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    write(AppFile::kKnowledge, before);
    Status status;
    {
      FileSizeLimit limit(before.size() + room);
      status = folder.append(AppFile::kKnowledge, record);
    }
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("File too large"), std::string::npos) << status.message();
    EXPECT_NE(status.message().find("replicante.txt"), std::string::npos) << status.message();
    EXPECT_EQ(contents(AppFile::kKnowledge), before);
  }
  // With room again, the same record is stored whole.
  EXPECT_TRUE(folder.append(AppFile::kKnowledge, record).ok());
  EXPECT_EQ(contents(AppFile::kKnowledge), before + record);
}

TEST_F(AppFolderFaultsTest, DevicesAndPipesHoldNoTextAndFoldersFail) {
  const AppFolder folder(folder_);
  const fs::path knowledge = folder.path_of(AppFile::kKnowledge);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"an endless device", [&] { fs::create_symlink("/dev/full", knowledge); }},
      {"a pipe with no writer", [&] { ASSERT_EQ(::mkfifo(knowledge.c_str(), 0644), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(knowledge);
    c.make();
    std::string text = "untouched";
    EXPECT_TRUE(folder.read(AppFile::kKnowledge, &text).ok());
    EXPECT_EQ(text, "");
  }
  fs::remove_all(knowledge);
  fs::create_directory(knowledge);
  std::string text;
  const Status status = folder.read(AppFile::kKnowledge, &text);
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.is_not_found());
  EXPECT_NE(status.message().find("replicante.txt"), std::string::npos) << status.message();
}

TEST_F(AppFolderFaultsTest, AppendsGoOnlyToRegularFiles) {
  const AppFolder folder(folder_);
  const fs::path log = folder.path_of(AppFile::kLog);
  // A start-up file of the user's, which a link planted in the folder names.
  const fs::path outside = folder_ / "outside" / ".profile";
  fs::create_directories(outside.parent_path());
  std::ofstream(outside) << "export PATH\n";
  const struct {
    const char* name;
    std::function<void()> make;
    const char* cause;
  } cases[] = {
      {"a link to a file", [&] { fs::create_symlink(outside, log); },
       "\xE8 un collegamento simbolico"},
      {"a link to a device", [&] { fs::create_symlink("/dev/full", log); },
       "\xE8 un collegamento simbolico"},
      {"a link to nowhere", [&] { fs::create_symlink(folder_ / "nowhere", log); },
       "\xE8 un collegamento simbolico"},
      {"a pipe with no reader", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0); },
       "non \xE8 un file regolare"},
      {"a folder", [&] { fs::create_directory(log); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(log);
    c.make();
    const Status status = folder.append(AppFile::kLog, "---\r\n");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(c.cause), std::string::npos) << status.message();
    EXPECT_NE(status.message().find("IlveaLOG.txt"), std::string::npos) << status.message();
  }
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "export PATH\n");
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
}

TEST_F(AppFolderFaultsTest, FailedFirstAppendLeavesNoFile) {
  const AppFolder folder(folder_);
  Status status;
  {
    FileSizeLimit limit(0);
    status = folder.append(AppFile::kNames, "Marco . \r\n");
  }
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(fs::exists(folder.path_of(AppFile::kNames)));
}

TEST_F(AppFolderFaultsTest, NewFilesAreTheOwnersOnly) {
  const AppFolder folder(folder_);
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(folder.append(AppFile::kLog, "---\r\n").ok());
  ASSERT_TRUE(replace_file(folder_ / "ilvea.ini", "[bot]\n").ok());
  ::umask(old_mask);
  for (const char* name : {"IlveaLOG.txt", "ilvea.ini"}) {
    EXPECT_EQ(fs::status(folder_ / name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("ilvea.ini.new"))
        << "a temporary file is left: " << entry.path();
  }
}

// Another process's appends all fail (its file size limit is below the file's
// size) while this one appends: a failed append must cut back only its own
// bytes, never what this process has stored meanwhile.
// True once process `pid` waits for a flock, as /proc/locks shows it; false
// when it ends first or 10 s pass.
bool waits_for_lock(pid_t pid) {
  const std::string waiter = " " + std::to_string(pid) + " ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("-> FLOCK") != std::string::npos && line.find(waiter) != std::string::npos) {
        return true;
      }
    }
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A failed append cuts the file back to the size it had once this writer held
// the lock: what another writer appended while this one waited stays.
TEST_F(AppFolderFaultsTest, CutBackKeepsWhatAnotherWriterAddedDuringTheWait) {
  const AppFolder folder(folder_);
  const std::string first = "il mare \xE8 blu . \r\n";
  const std::string other = "il cielo \xE8 grigio . \r\n";
  write(AppFile::kKnowledge, first);
  const int holder = ::open(folder.path_of(AppFile::kKnowledge).c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(holder);  // the lock stays the parent's alone
    // Room for a part of the record once the other one is in: the write is cut short.
    FileSizeLimit limit(first.size() + other.size() + 10);
    const Status status = folder.append(AppFile::kKnowledge, std::string(100, 'x') + " . \r\n");
    ::_exit(status.ok() ? 1 : 0);
  }
  const bool waited = waits_for_lock(child);
  EXPECT_TRUE(waited) << "the append did not wait for the lock";
  if (!waited) ::kill(child, SIGKILL);
  EXPECT_EQ(::write(holder, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  ::close(holder);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut-short append succeeded";
  EXPECT_EQ(contents(AppFile::kKnowledge), first + other);
}

TEST_F(AppFolderFaultsTest, FailingWriterNeverCutsAnotherOnesRecords) {
  const AppFolder folder(folder_);
  write(AppFile::kKnowledge, "");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileSizeLimit limit(64);
    for (int i = 0; i < 20'000; ++i) {
      (void)folder.append(AppFile::kKnowledge, std::string(100, 'x') + " . \r\n");
    }
    ::_exit(0);
  }
  std::string expected;
  for (int i = 0; i < 2'000; ++i) {
    const std::string record = "il numero " + std::to_string(i) + " \xE8 pari . \r\n";
    ASSERT_TRUE(folder.append(AppFile::kKnowledge, record).ok());
    expected += record;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(contents(AppFile::kKnowledge), expected);
}

}  // namespace
}  // namespace ilvea
