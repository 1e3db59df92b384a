#include "platform/app_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ilvea {
namespace {

class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("ilvea-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  void TearDown() override { std::filesystem::remove_all(path_); }
  std::string read_raw(const char* name) {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path path_;
};

TEST_F(AppFolderTest, AppendsWholeRecordsAndReadsThemBack) {
  const AppFolder folder(path_);
  ASSERT_TRUE(folder.append(AppFile::kNames, "Marco . \r\n").ok());
  ASSERT_TRUE(folder.append(AppFile::kNames, std::string("\xE8\0x . \r\n", 8)).ok());
  EXPECT_EQ(read_raw("voc.ilvea.txt"), std::string("Marco . \r\n\xE8\0x . \r\n", 18));
  std::string contents;
  ASSERT_TRUE(folder.read(AppFile::kNames, &contents).ok());
  EXPECT_EQ(contents, read_raw("voc.ilvea.txt"));
  EXPECT_EQ(folder.path_of(AppFile::kKnowledge), path_ / "replicante.txt");
  EXPECT_EQ(folder.path_of(AppFile::kLog), path_ / "IlveaLOG.txt");
}

TEST_F(AppFolderTest, MissingFileNamesFileAndFolder) {
  const AppFolder folder(path_);
  std::string contents = "untouched";
  const Status status = folder.read(AppFile::kKnowledge, &contents);
  EXPECT_TRUE(status.is_not_found());
  EXPECT_NE(status.message().find("\"replicante.txt\""), std::string::npos) << status.message();
  EXPECT_NE(status.message().find(path_.string()), std::string::npos) << status.message();
}

TEST_F(AppFolderTest, DevicesInPlaceOfFiles) {
  std::filesystem::create_symlink("/dev/full", path_ / "replicante.txt");
  const AppFolder folder(path_);
  std::string contents = "x";
  ASSERT_TRUE(folder.read(AppFile::kKnowledge, &contents).ok());
  EXPECT_EQ(contents, "") << "a device holds no text and never ends";
  const Status status = folder.append(AppFile::kKnowledge, "il cielo . \r\n");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("No space left on device"), std::string::npos)
      << status.message();
}

TEST_F(AppFolderTest, FolderThatIsNoFolder) {
  std::filesystem::create_directory(path_ / "IlveaLOG.txt");
  const AppFolder folder(path_);
  EXPECT_FALSE(folder.append(AppFile::kLog, "x\r\n").ok());
  const AppFolder missing(path_ / "not-there");
  const Status status = missing.append(AppFile::kLog, "x\r\n");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("IlveaLOG.txt"), std::string::npos);
}

}  // namespace
}  // namespace ilvea
