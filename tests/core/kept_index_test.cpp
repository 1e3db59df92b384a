// The kept index: taken only when it fits the held text, built again and kept
// anew otherwise, and the answers over it the same as over a fresh build.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/knowledge.h"
#include "fake_env.h"
#include "memory_index_store.h"
#include "random_pick.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;
constexpr std::size_t kKeptFromHere = 1024;

constexpr const char* kWords[] = {"mare",  "blu",   "gatto", "cane,", "citt\xE0", "sole.",
                                  "vento", "notte", "luna",  "Mare",  "erba",     "fiume"};

// Lines of words, with commas and periods, some ending without a blank.
std::string lines(std::uint32_t seed, std::size_t count) {
  testing::RandomPick random(seed);
  std::string file;
  for (std::size_t line = 0; line < count; ++line) {
    const std::size_t words = 1 + random.below(8);
    for (std::size_t w = 0; w < words; ++w) file += std::string(random.pick(kWords)) + " ";
    if (random.one_in(3)) file.pop_back();
    file += random.one_in(2) ? ".\r\n" : "\r\n";
  }
  return file;
}

// Every word, the ones the knowledge holds and one it does not, searched in
// turn on both, the carried token going on; then a learned line and again.
void expect_same_answers(Knowledge& got, Knowledge& expected, const std::string& name) {
  for (int round = 0; round < 2; ++round) {
    for (const char* word : kWords) {
      for (const std::string& key : {std::string(word), std::string("nessuna")}) {
        std::string lowered;
        key_of(key, lowered);
        const KnowledgeStore::Match a = got.search(lowered, true);
        const KnowledgeStore::Match b = expected.search(lowered, true);
        ASSERT_EQ(a.found, b.found) << name << " " << key;
        ASSERT_EQ(a.fragment, b.fragment) << name << " " << key;
        ASSERT_EQ(got.carried(), expected.carried()) << name << " " << key;
      }
    }
    got.append("il vento soffia sul mare . \r\n");
    expected.append("il vento soffia sul mare . \r\n");
  }
}

std::size_t held_size(const std::string& file) {
  Knowledge knowledge;
  knowledge.load(file);
  return knowledge.size();
}

struct Case {
  const char* name;
  // Changes the file loaded after the index of `kBase` was kept.
  std::function<std::string(const std::string&)> file;
  // Changes the kept index's bytes.
  std::function<void(testing::MemoryIndexStore&)> damage;
  bool taken;      // the kept index gives the start of the index
  bool kept_anew;  // the index is kept again after the load
};

TEST(KeptIndexTest, IsTakenOnlyWhenItFitsAndKeptAnewWhenItDoesNot) {
  const std::string base = lines(1, 300);
  const auto same = [](const std::string& file) { return file; };
  const auto intact = [](testing::MemoryIndexStore&) {};
  // A byte changed at `at` from the start of the kept index, back from the
  // end of its table (the header, the arrays and their checksum), or from the
  // start of its text.
  enum From { kStart, kTableEnd, kText };
  const auto flip = [](std::size_t at, From from = kStart) {
    return [at, from](testing::MemoryIndexStore& store) {
      const auto word = [&](std::size_t offset) {
        std::uint64_t value = 0;
        std::memcpy(&value, store.bytes.data() + offset, sizeof value);
        return static_cast<std::size_t>(value);
      };
      // The header: the text's offset at 24, the arrays' sizes from 88, of
      // bytes of these widths.
      const std::size_t widths[] = {1, sizeof(std::size_t), sizeof(std::size_t), 4, 4};
      std::size_t table_end = 128 + 32;
      for (std::size_t i = 0; i < 5; ++i) table_end += word(88 + 8 * i) * widths[i];
      const std::size_t where = from == kStart  ? at
                                : from == kText ? word(24) + at
                                                : table_end - at;
      store.bytes[where] = static_cast<char>(store.bytes[where] ^ 0x20);
    };
  };
  const std::vector<Case> cases = {
      {"unchanged", same, intact, true, false},
      {"missing", same, [](testing::MemoryIndexStore& s) { s.present = false; }, false, true},
      {"damaged magic", same, flip(0), false, true},
      {"damaged length", same, flip(16), false, true},
      {"damaged text offset", same, flip(25), false, true},
      {"damaged scalar", same, flip(64), false, true},
      {"damaged array size", same, flip(96), false, true},
      {"damaged key", same, flip(130), false, true},
      {"damaged slot", same, flip(40, kTableEnd), false, true},
      {"damaged checksum", same, flip(1, kTableEnd), false, true},
      {"damaged text, first byte", same, flip(0, kText), false, true},
      {"damaged text, in the middle", same, flip(3000, kText), false, true},
      {"damaged text, last byte", same,
       [](testing::MemoryIndexStore& s) { s.bytes.back() = s.bytes.back() == 'a' ? 'b' : 'a'; },
       false, true},
      {"truncated", same, [](testing::MemoryIndexStore& s) { s.bytes.resize(s.bytes.size() - 9); },
       false, true},
      {"cut to its header", same, [](testing::MemoryIndexStore& s) { s.bytes.resize(128); }, false,
       true},
      {"longer", same, [](testing::MemoryIndexStore& s) { s.bytes += "x"; }, false, true},
      {"other version", same, [](testing::MemoryIndexStore& s) { ++s.bytes[8]; }, false, true},
      {"foreign", same,
       [](testing::MemoryIndexStore& s) {
         Knowledge other;
         other.keep_index_in(std::shared_ptr<const IndexStore>(&s, [](const IndexStore*) {}));
         other.load(lines(2, 300));
         other.finish_keeping();
       },
       false, true},
      {"stale: a word edited in the middle",
       [](const std::string& file) {
         std::string edited = file;
         edited[file.size() / 2] = edited[file.size() / 2] == 'z' ? 'y' : 'z';
         return edited;
       },
       intact, false, true},
      {"forgotten line since",
       [](const std::string& file) {
         const std::size_t begin = file.find("\r\n", file.size() / 2) + 2;
         return file.substr(0, begin) + file.substr(file.find("\r\n", begin) + 2);
       },
       intact, false, true},
      {"shorter knowledge", [](const std::string& file) { return file.substr(0, file.size() / 2); },
       intact, false, true},
      {"prefix: a few lines appended since",
       [](const std::string& file) { return file + lines(3, 5); }, intact, true, false},
      {"prefix: a line run on from the last",
       [](const std::string& file) { return file.substr(0, file.size() - 2) + "mare blu\r\n"; },
       intact, true, false},
      {"prefix: many lines appended since",
       [](const std::string& file) { return file + lines(4, 300); }, intact, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto store = std::make_shared<testing::MemoryIndexStore>(kKeptFromHere);
    {
      Knowledge keeper;
      keeper.keep_index_in(store);
      keeper.load(base);
      keeper.finish_keeping();
    }
    ASSERT_EQ(store->replaced, 1);
    c.damage(*store);
    const int replaced = store->replaced;
    const std::string file = c.file(base);

    // Loaded from the file's bytes in memory, and straight from the file with
    // the kept text held as it is kept; the kept index is put back between.
    const std::string kept_bytes = store->bytes;
    const bool present = store->present;
    for (const bool straight : {true, false}) {
      SCOPED_TRACE(straight ? "straight from the file" : "from the bytes");
      store->bytes = kept_bytes;
      store->present = present;
      store->replaced = replaced;
      Knowledge kept;
      kept.keep_index_in(store);
      if (straight) {
        EXPECT_EQ(kept.load_kept(testing::StringReadAt(file)), c.taken);
      }
      if (!straight || !c.taken) kept.load(file);
      Knowledge fresh;
      fresh.load(file);
      EXPECT_EQ(kept.kept_indexed(), c.taken ? held_size(base) : npos);
      kept.finish_keeping();
      EXPECT_EQ(store->replaced, replaced + (c.kept_anew ? 1 : 0));
      expect_same_answers(kept, fresh, c.name);
    }

    // What is kept now fits the file whole.
    Knowledge again;
    again.keep_index_in(store);
    again.load(file);
    if (c.kept_anew) {
      EXPECT_EQ(again.kept_indexed(), again.size());
    }
    Knowledge fresh_again;
    fresh_again.load(file);
    expect_same_answers(again, fresh_again, c.name);
  }
}

// Knowledge below the store's size keeps no index, and a load that a change
// follows at once leaves the kept index as it was or whole.
TEST(KeptIndexTest, SmallKnowledgeKeepsNoneAndAChangeAbandonsTheWrite) {
  const auto store = std::make_shared<testing::MemoryIndexStore>(kKeptFromHere);
  Knowledge small;
  small.keep_index_in(store);
  small.load(lines(5, 10));
  small.finish_keeping();
  EXPECT_EQ(store->replaced, 0);

  const std::string file = lines(6, 300);
  Knowledge changed;
  changed.keep_index_in(store);
  changed.load(file);
  changed.remove_line(3);
  changed.finish_keeping();
  Knowledge again;
  again.keep_index_in(store);
  again.load(file);
  EXPECT_EQ(again.kept_indexed(), store->replaced == 0 ? npos : again.size());
}

}  // namespace
}  // namespace ilvea
