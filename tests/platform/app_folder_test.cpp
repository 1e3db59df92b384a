#include "platform/app_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "temp_folder.h"

namespace ilvea {
namespace {

using testing::TempFolder;

std::string contents_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AppFolderTest, AppendsWholeRecordsAndReadsThemBackByteForByte) {
  TempFolder temp;
  // A folder name with an accented letter: the path must reach the system as it is.
  const std::filesystem::path path = temp.path() / std::filesystem::path(u8"citt\u00e0");
  std::filesystem::create_directory(path);
  const AppFolder folder(path);
  const std::string first = "il cielo \xE8 blu . \r\n";
  const std::string second = "ciao\ra tutti\n . \r\n";

  ASSERT_TRUE(folder.append(AppFile::kKnowledge, first).ok());
  ASSERT_TRUE(folder.append(AppFile::kKnowledge, second).ok());
  EXPECT_EQ(contents_of(path / "replicante.txt"), first + second);

  std::string read;
  ASSERT_TRUE(folder.read(AppFile::kKnowledge, &read).ok());
  EXPECT_EQ(read, first + second);
  EXPECT_FALSE(std::filesystem::exists(path / "voc.ilvea.txt"));
}

// A large file is read in parts side by side: every byte in its place, at
// sizes that do and do not split evenly.
TEST(AppFolderTest, LargeFilesReadBackByteForByte) {
  TempFolder temp;
  const AppFolder folder(temp.path());
  for (const std::size_t size : {std::size_t{9} << 20, (std::size_t{12} << 20) + 3}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream(temp.path() / "replicante.txt", std::ios::binary | std::ios::trunc) << bytes;
    std::string read;
    ASSERT_TRUE(folder.read(AppFile::kKnowledge, &read).ok());
    EXPECT_TRUE(read == bytes) << size;
  }
}

TEST(AppFolderTest, MissingFileOrFolderFailsNamingBoth) {
  TempFolder temp;
  const AppFolder folder(temp.path() / "assente");
  std::string read = "untouched";
  const Status missing = folder.read(AppFile::kKnowledge, &read);
  EXPECT_TRUE(missing.is_not_found());
  EXPECT_NE(missing.message().find("\"replicante.txt\""), std::string::npos) << missing.message();
  EXPECT_NE(missing.message().find(path_text(folder.path())), std::string::npos);

  const Status unwritable = folder.append(AppFile::kLog, "riga\r\n");
  EXPECT_EQ(unwritable.code(), Status::Code::kIoError);
  EXPECT_NE(unwritable.message().find("\"IlveaLOG.txt\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.path()));
}

#if !defined(_WIN32)
TEST(AppFolderTest, DevicesInPlaceOfFiles) {
  TempFolder temp;
  std::filesystem::create_symlink("/dev/full", temp.path() / "replicante.txt");
  const AppFolder folder(temp.path());
  std::string read = "x";
  ASSERT_TRUE(folder.read(AppFile::kKnowledge, &read).ok());
  EXPECT_EQ(read, "") << "a device holds no text and never ends";
  // Appends go to regular files only.
  const Status full = folder.append(AppFile::kKnowledge, "il cielo . \r\n");
  EXPECT_EQ(full.code(), Status::Code::kIoError);
  EXPECT_NE(full.message().find("collegamento simbolico"), std::string::npos) << full.message();

  std::filesystem::create_directory(temp.path() / "IlveaLOG.txt");
  EXPECT_FALSE(folder.append(AppFile::kLog, "x\r\n").ok());
}
#endif

// A last line without its line end gets one, in the same write as the next
// record, so that the record is never glued to it; ends_open tells it first.
TEST(AppFolderTest, RecordAfterATailWithoutLineEndStartsALineOfItsOwn) {
  const struct {
    const char* before;
    const char* after;  // once "de . \r\n" is appended
    bool open;
  } cases[] = {
      {"", "de . \r\n", false},
      {"abc . \r\n", "abc . \r\nde . \r\n", false},
      {"abc . \n", "abc . \nde . \r\n", false},
      {"abc . \r", "abc . \r\nde . \r\n", false},
      {"abc . ", "abc . \r\nde . \r\n", true},
      {"ab", "ab\r\nde . \r\n", true},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    const AppFolder folder(temp.path());
    const std::filesystem::path path = folder.path_of(AppFile::kNames);
    std::ofstream(path, std::ios::binary) << c.before;
    EXPECT_EQ(folder.ends_open(AppFile::kNames), c.open) << c.before;
    ASSERT_TRUE(folder.append(AppFile::kNames, "de . \r\n").ok()) << c.before;
    EXPECT_EQ(contents_of(path), c.after) << c.before;
    EXPECT_FALSE(folder.ends_open(AppFile::kNames)) << c.before;
  }
  TempFolder temp;
  EXPECT_FALSE(AppFolder(temp.path()).ends_open(AppFile::kLog)) << "no file";
}

TEST(AppFolderTest, StampFollowsAppends) {
  TempFolder temp;
  const AppFolder folder(temp.path());
  FileStamp stamp;
  EXPECT_FALSE(folder.stamp(AppFile::kKnowledge, &stamp).ok()) << "no file, no stamp";
  ASSERT_TRUE(folder.append(AppFile::kKnowledge, "abc . \r\n").ok());
  ASSERT_TRUE(folder.stamp(AppFile::kKnowledge, &stamp).ok());
  EXPECT_EQ(stamp.size, 8u);
  FileStamp later;
  ASSERT_TRUE(folder.append(AppFile::kKnowledge, "de . \r\n").ok());
  ASSERT_TRUE(folder.stamp(AppFile::kKnowledge, &later).ok());
  EXPECT_EQ(later.size, 15u);
}

// Another program rewrites the file with the same size and the old time, in
// place (as cp -p does) or through a new file renamed over it (as rsync -t
// does): the stamp still tells.
TEST(AppFolderTest, StampTellsRewritesThatKeepSizeAndTime) {
  TempFolder temp;
  const AppFolder folder(temp.path());
  const std::filesystem::path path = folder.path_of(AppFile::kKnowledge);
  const struct {
    const char* name;
    bool renamed;
  } cases[] = {{"in place", false}, {"renamed over it", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "il mare \xE8 blu . \r\n";
    // A time in whole seconds, which every file system keeps as it is.
    const auto time =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(path)) -
        std::chrono::hours(1);
    std::filesystem::last_write_time(path, time);
    FileStamp before;
    ASSERT_TRUE(folder.stamp(AppFile::kKnowledge, &before).ok());
    // File times move by the kernel's clock tick: let one pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::filesystem::path written = c.renamed ? temp.path() / "new.txt" : path;
    std::ofstream(written, std::ios::binary | std::ios::trunc) << "il mare \xE8 ros . \r\n";
    if (c.renamed) std::filesystem::rename(written, path);
    std::filesystem::last_write_time(path, time);
    FileStamp after;
    ASSERT_TRUE(folder.stamp(AppFile::kKnowledge, &after).ok());
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_NE(after, before);
  }
}

TEST(AppFolderTest, ProgramFolderHoldsTheRunningTest) {
  const std::filesystem::path folder = program_folder();
  ASSERT_TRUE(folder.is_absolute()) << folder;
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    found = found || entry.path().stem() == "platform_tests";
  }
  EXPECT_TRUE(found) << folder;
}

}  // namespace
}  // namespace ilvea
