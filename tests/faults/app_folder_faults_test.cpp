// The application folder's files under real faults: a write cut short by the
// file size limit, a full device, and files that are not regular files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/app_folder.h"

namespace ilvea {
namespace {

namespace fs = std::filesystem;

class AppFolderFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("ilvea-faults-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string contents(AppFile file) const {
    std::ifstream in(folder_ / AppFolder::file_name(file), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write(AppFile file, const std::string& text) const {
    std::ofstream(folder_ / AppFolder::file_name(file), std::ios::binary) << text;
  }

  fs::path folder_;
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

TEST_F(AppFolderFaultsTest, AppendsThatCannotBeTakenFailPlainly) {
  const AppFolder folder(folder_);
  const fs::path log = folder.path_of(AppFile::kLog);
  const struct {
    const char* name;
    std::function<void()> make;
    const char* cause;
  } cases[] = {
      {"a full device", [&] { fs::create_symlink("/dev/full", log); }, "No space left on device"},
      {"a pipe with no reader", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0); },
       "No such device or address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(log);
    c.make();
    const Status status = folder.append(AppFile::kLog, "---\r\n");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(c.cause), std::string::npos) << status.message();
  }
}

}  // namespace
}  // namespace ilvea
