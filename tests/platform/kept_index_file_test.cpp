// The kept index as a file of the application folder.
#include "platform/kept_index_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/knowledge.h"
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
  again.text = std::string(held.text) + "il vento";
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

// Knowledge large enough for its index to be kept: lines of numbered words,
// some run on into the next, with both kinds of line end.
std::string large_knowledge() {
  std::string file;
  for (std::size_t line = 0; file.size() < kKeptFrom + kKeptFrom / 8; ++line) {
    file += "il mare " + std::to_string(line % 977) + " \xE8 blu, la riva " +
            std::to_string(line % 331) + (line % 3 == 0 ? " sta. " : " sta");
    file += line % 2 == 0 ? "\n" : "\r\n";
  }
  return file;
}

void expect_same_lines(const Knowledge& got, const Knowledge& expected) {
  ASSERT_EQ(got.linecount(), expected.linecount());
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.linecount(); i += 997) EXPECT_EQ(got.line(i), expected.line(i));
  EXPECT_EQ(got.line(got.linecount() - 1), expected.line(expected.linecount() - 1));
}

TEST(KeptIndexFileTest, TheKeptTextIsHeldWhereItLiesAndChangesOnlyInMemory) {
  testing::TempFolder folder;
  const auto store = kept_index_file(folder.path());
  const std::filesystem::path file = folder.path() / "replicante.txt";
  const std::string bytes = large_knowledge();
  {
    std::ofstream(file, std::ios::binary) << bytes;
    Knowledge keeper;
    keeper.keep_index_in(store);
    keeper.load(bytes);
    keeper.finish_keeping();
  }
  ASSERT_TRUE(std::filesystem::exists(folder.path() / kKeptIndexName));

  Knowledge kept;
  kept.keep_index_in(store);
  const std::unique_ptr<ReadAt> read = read_at_file(file);
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(kept.load_kept(*read));
  Knowledge fresh;
  fresh.load(bytes);
  EXPECT_EQ(kept.kept_indexed(), fresh.size());
  expect_same_lines(kept, fresh);

  // A learned line past the mapped text, a line taken out before all of it,
  // and the kept index replaced meanwhile: the file is read as it was kept.
  for (Knowledge* k : {&kept, &fresh}) {
    k->append("la barca va sul mare. \r\n");
    k->remove_line(0);
  }
  Knowledge other;
  other.keep_index_in(store);
  other.load(large_knowledge().substr(1));
  other.finish_keeping();
  expect_same_lines(kept, fresh);
  for (const char* word : {"barca", "riva", "mare"}) {
    const KnowledgeStore::Match a = kept.search(word, true);
    const KnowledgeStore::Match b = fresh.search(word, true);
    EXPECT_EQ(a.found, b.found) << word;
    EXPECT_EQ(a.fragment, b.fragment) << word;
  }

  // Only a regular file is read at any offset.
  EXPECT_EQ(read_at_file(folder.path() / "assente.txt"), nullptr);
  EXPECT_EQ(read_at_file(folder.path()), nullptr);
}

}  // namespace
}  // namespace ilvea
