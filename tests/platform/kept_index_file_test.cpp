// The kept index as a file of the application folder.
#include "platform/kept_index_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/knowledge_load.h"
#include "temp_folder.h"

namespace ilvea {
namespace {

HeldText indexed(std::string text) {
  HeldText held;
  held.text = std::move(text);
  index_all(held);
  return held;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(KeptIndexFileTest, IsWrittenWholeForItsOwnerAndReadBack) {
  testing::TempFolder folder;
  const auto store = kept_index_file(folder.path());
  const HeldText held = indexed("il mare \xE8 blu. il cielo \xE8 blu, il sole no. ");
  const std::atomic<bool> go_on{false};
  ASSERT_TRUE(keep_index(*store, held, go_on));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{kKeptIndexName});
  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / kKeptIndexName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  HeldText again;
  again.text = held.text + "il vento";
  ASSERT_EQ(take_kept_index(*store, again), held.text.size());
  EXPECT_EQ(again.tokens.find("cielo"), held.tokens.find("cielo"));
  EXPECT_EQ(again.cuts, held.cuts);

  HeldText other;
  other.text = "il mare \xE8 verde. il cielo \xE8 blu, il sole no. ";
  EXPECT_EQ(take_kept_index(*store, other), std::string::npos);
}

TEST(KeptIndexFileTest, AnAbandonedWriteLeavesTheKeptOneAndNoScratch) {
  testing::TempFolder folder;
  const auto store = kept_index_file(folder.path());
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(keep_index(*store, indexed("il mare \xE8 blu. "), stop));
  EXPECT_TRUE(names_in(folder.path()).empty());

  // A folder in its place is no kept index.
  std::filesystem::create_directory(folder.path() / kKeptIndexName);
  HeldText held;
  held.text = "il mare \xE8 blu. ";
  EXPECT_EQ(take_kept_index(*store, held), std::string::npos);
}

}  // namespace
}  // namespace ilvea
