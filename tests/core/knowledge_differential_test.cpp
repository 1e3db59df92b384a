// The indexed knowledge against the straightforward reference: random
// knowledge files, random searches and appends on both stores, and random
// whole sessions on two engines, one over each store. Everything observable
// must be identical after every step.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/engine.h"
#include "core/knowledge.h"
#include "core/text.h"
#include "fake_env.h"
#include "memory_index_store.h"
#include "random_pick.h"
#include "reference_knowledge.h"

namespace ilvea {
namespace {

// Pieces that knowledge files and chat lines are made of: words that the
// engine searches (4 characters or more), short ones, mixed case, accented
// letters, brackets, linking verbs, the substitutions, and the empty word.
constexpr const char* kWords[] = {
    "gatto",    "Gatto",  "GATTO", "cane", "mare", "blu",     "chi\xE8", "Chi\xC8", "sto",
    "ciao",     "Luca",   "io",    "sono", "\xE8", "[nota]",  "a",       "",        "citt\xE0",
    "CITT\xC0", "chiamo", "xy",    "stai", "chi",  "conosci", "sei",     "mare,"};
constexpr const char* kSeparators[] = {" ",   "  ",   ",",  ".",  ", ",       ". ",
                                       " . ", "\r\n", "\n", "\r", "\r\n\r\n", " . \r\n"};
// Knowledge pieces never hold a "?"; chat lines may.
constexpr const char* kLineSeparators[] = {" ", " ", " ", "  ", ".", "?", " ?"};

// Both sides start again from a short token once it has grown past this:
// knowledge with periods but no blank doubles it at every search, and the
// reference holds it as it is.
constexpr std::size_t kTokenLimit = 1 << 16;

class Random : public testing::RandomPick {
 public:
  using RandomPick::RandomPick;

  // Some files have no comma or period, some no blank, as files written by
  // hand may be.
  std::string knowledge() {
    std::string file;
    const std::size_t pieces = below(30);
    for (std::size_t i = 0; i < pieces; ++i) {
      file += pick(kWords);
      if (!one_in(4)) file += pick(kSeparators);
    }
    if (one_in(4)) std::erase_if(file, [](char c) { return c == ',' || c == '.'; });
    if (one_in(4)) std::erase(file, ' ');
    return file;
  }
  // What a search can carry in: held characters, so neither cuts nor line ends.
  std::string token() {
    static constexpr const char* kTokens[] = {"", "", "", "a", " ", "gat", "to ", "x y", "  "};
    return pick(kTokens);
  }
  std::string chat_line() {
    static constexpr const char* kFixed[] = {"chi sei?",
                                             "come ti chiami?",
                                             "ciao sono Luca",
                                             "io sono Marco",
                                             "dove sei?",
                                             "conosci gatto?",
                                             "il mare \xE8 blu",
                                             "che fai?",
                                             "",
                                             "a"};
    if (one_in(5)) return pick(kFixed);
    std::string line;
    const std::size_t words = 1 + below(5);
    for (std::size_t i = 0; i < words; ++i) {
      if (i > 0) line += pick(kLineSeparators);
      line += pick(kWords);
    }
    if (one_in(3)) line += "?";
    return line;
  }
};

std::vector<std::string> held_lines(const KnowledgeStore& store) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < store.linecount(); ++i) lines.emplace_back(store.line(i));
  return lines;
}

TEST(KnowledgeDifferentialTest, StoresAgreeOnEverySearchAndAppend) {
  Random random(20261222);
  for (int round = 0; round < 1000; ++round) {
    const std::string file = random.knowledge();
    Knowledge fast;
    testing::ReferenceKnowledge reference;
    // Half the loads find a kept index: of the whole file, of a part of it
    // from its start, or of another file; half of those hold its text as kept,
    // read in shares of 1 to 16 bytes.
    std::string trail;
    bool straight = false;
    if (random.one_in(2)) {
      const auto kept = std::make_shared<testing::MemoryIndexStore>(0, 1 + random.below(16));
      const std::string before =
          random.one_in(3) ? random.knowledge() : file.substr(0, random.below(file.size() + 1));
      Knowledge keeper;
      keeper.keep_index_in(kept);
      keeper.load(before);
      keeper.finish_keeping();
      fast.keep_index_in(kept);
      trail = "kept " + ::testing::PrintToString(before) + " | ";
      straight = random.one_in(2);
    }
    if (!straight || !fast.load_kept(testing::StringReadAt(file))) fast.load(file);
    reference.load(file);
    const std::string token = random.token();
    fast.carry(token);
    reference.carry(token);
    trail += "load " + ::testing::PrintToString(file);
    for (int step = 0; step < 20; ++step) {
      if (random.one_in(5)) {
        const std::string more = random.knowledge();
        fast.append(more);
        reference.append(more);
        trail += " | append " + ::testing::PrintToString(more);
        ASSERT_EQ(held_lines(fast), held_lines(reference)) << trail;
        continue;
      }
      const std::string word = to_lower_1252(random.pick(kWords));
      trail += " | search " + ::testing::PrintToString(word);
      // Most searches say their match; some only look (a probe, or a line
      // whose match was said already).
      const bool with_fragment = !random.one_in(4);
      const KnowledgeStore::Match got = fast.search(word, with_fragment);
      const KnowledgeStore::Match expected = reference.search(word, with_fragment);
      ASSERT_EQ(got.found, expected.found) << trail;
      ASSERT_EQ(got.fragment, expected.fragment) << trail;
      ASSERT_EQ(fast.carried(), reference.carried()) << trail;
      if (reference.carried().size() > kTokenLimit) {
        const std::string again = random.token();
        fast.carry(again);
        reference.carry(again);
        trail += " | token " + ::testing::PrintToString(again);
      }
    }
  }
}

// Lines taken out and put back where they were or anywhere else, many in a
// row: the first and the last, the ones that hold the first blank or the last
// cut, and lines whose neighbours run into each other with or without a blank
// between. After each change every word is looked for without moving the
// token, and the searches go on with it.
TEST(KnowledgeDifferentialTest, StoresAgreeOnEveryRemovedAndInsertedLine) {
  Random random(20261225);
  for (int round = 0; round < 200; ++round) {
    const std::string file = random.knowledge();
    Knowledge fast;
    testing::ReferenceKnowledge reference;
    fast.load(file);
    reference.load(file);
    std::vector<std::string> removed;  // lines taken out, to put back somewhere
    std::string trail = "load " + ::testing::PrintToString(file);
    for (int step = 0; step < 40; ++step) {
      const std::size_t lines = reference.linecount();
      const std::size_t kind = random.below(10);
      // The first and the last line half of the time.
      const auto place = [&](std::size_t count) {
        if (count == 0 || !random.one_in(2)) return random.below(count + 1);
        return random.one_in(2) ? std::size_t{0} : count;
      };
      if (kind < 3 && lines > 0) {
        const std::size_t i = std::min(place(lines), lines - 1);
        removed.emplace_back(reference.line(i));
        fast.remove_line(i);
        reference.remove_line(i);
        trail += " | remove " + std::to_string(i);
      } else if (kind < 6) {
        std::string text;
        if (!removed.empty() && !random.one_in(3)) {
          text = removed[random.below(removed.size())];
        } else {
          text = random.knowledge();
          std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
          if (text.empty()) text = "x";
        }
        const std::size_t i = place(lines);
        const bool open = i == lines && random.one_in(3);
        fast.insert_line(i, text, open);
        reference.insert_line(i, text, open);
        trail += " | insert " + std::to_string(i) + " " + ::testing::PrintToString(text) +
                 (open ? " open" : "");
      } else if (kind == 6) {
        const std::string more = random.knowledge();
        fast.append(more);
        reference.append(more);
        trail += " | append " + ::testing::PrintToString(more);
      } else {
        const std::string word = to_lower_1252(random.pick(kWords));
        trail += " | search " + ::testing::PrintToString(word);
        const KnowledgeStore::Match got = fast.search(word, true);
        const KnowledgeStore::Match expected = reference.search(word, true);
        ASSERT_EQ(got.found, expected.found) << trail;
        ASSERT_EQ(got.fragment, expected.fragment) << trail;
      }
      ASSERT_EQ(held_lines(fast), held_lines(reference)) << trail;
      ASSERT_EQ(fast.carried(), reference.carried()) << trail;
      for (const char* word : kWords) {
        const std::string lower = to_lower_1252(word);
        const KnowledgeStore::Match got = fast.peek(lower);
        const KnowledgeStore::Match expected = reference.peek(lower);
        ASSERT_EQ(got.found, expected.found) << trail << " | peek " << lower;
        ASSERT_EQ(got.fragment, expected.fragment) << trail << " | peek " << lower;
      }
      if (reference.carried().size() > kTokenLimit) {
        const std::string again = random.token();
        fast.carry(again);
        reference.carry(again);
        trail += " | token " + ::testing::PrintToString(again);
      }
    }
  }
}

// Fragments far longer than the few bytes around a match that are looked at
// one by one: the cuts before and after it are found however far they lie.
TEST(KnowledgeDifferentialTest, StoresAgreeOnFragmentsOfEveryLength) {
  Random random(2512);
  for (const std::size_t length :
       {1, 100, 127, 128, 129, 255, 256, 257, 383, 384, 385, 1000, 5000, 70000}) {
    std::string file;
    for (int fragment = 0; fragment < 6; ++fragment) {
      std::string text;
      while (text.size() < length) text += std::string(random.pick(kWords)) + " ";
      text.resize(length);
      file += text + (random.one_in(2) ? "," : " . \r\n");
    }
    Knowledge fast;
    testing::ReferenceKnowledge reference;
    fast.load(file);
    reference.load(file);
    for (const char* word : kWords) {
      const std::string lower = to_lower_1252(word);
      const KnowledgeStore::Match got = fast.search(lower, true);
      const KnowledgeStore::Match expected = reference.search(lower, true);
      ASSERT_EQ(got.found, expected.found) << length << " " << lower;
      ASSERT_EQ(got.fragment, expected.fragment) << length << " " << lower;
      ASSERT_EQ(fast.carried(), reference.carried()) << length << " " << lower;
    }
  }
}

// Knowledge with no comma or period, or with no blank, never closes the
// carried token, which grows by the whole knowledge at every search (doubling
// where there are periods) until an appended line brings what closes it.
TEST(KnowledgeDifferentialTest, StoresAgreeWhileTheTokenGrowsForThousandsOfSearches) {
  const struct {
    const char* file;
    const char* closing;  // appended near the end
    int searches;
  } cases[] = {
      {"chiami  chiamo  \r\nLuca ", "a chiamo b . \r\n", 3000},
      {"gatti neri", ". ", 3000},
      {"gattineri\r\ncanibianchi", "il gatto , nero . ", 3000},
      {"gatti.neri.\r\ncani", "a gatti b . ", 18},
      {"chi.chiami  chiamo  \r\n", "x . ", 18},
  };
  const char* const words[] = {"chiamo", "luca", "", "gatti", "neri", "gattineri", "a", "nero"};
  for (const auto& c : cases) {
    Knowledge fast;
    testing::ReferenceKnowledge reference;
    fast.load(c.file);
    reference.load(c.file);
    for (int i = 0; i < c.searches; ++i) {
      if (i == c.searches - 5) {
        fast.append(c.closing);
        reference.append(c.closing);
      } else if (i % 500 == 499) {
        fast.append(" x\r\n");
        reference.append(" x\r\n");
      }
      const char* word = words[static_cast<std::size_t>(i) % std::size(words)];
      const bool with_fragment = i % 3 != 0;
      const KnowledgeStore::Match got = fast.search(word, with_fragment);
      const KnowledgeStore::Match expected = reference.search(word, with_fragment);
      ASSERT_EQ(got.found, expected.found) << c.file << " search " << i;
      ASSERT_EQ(got.fragment, expected.fragment) << c.file << " search " << i;
      ASSERT_EQ(fast.carried(), reference.carried()) << c.file << " search " << i;
    }
  }
}

// Two engines over the same files, one on each store. The reference engine's
// Env cannot stamp files, so it reads the whole file again after every
// statement, as the straightforward engine did.
struct Twin {
  // `keep_index`: the fast side keeps its index, and each reload finds the one
  // kept at the load before; the start finds the one of `kept_before`.
  explicit Twin(const std::string& file, bool keep_index = false,
                const std::string& kept_before = {}) {
    if (keep_index) {
      Knowledge keeper;
      keeper.keep_index_in(kept);
      keeper.load(kept_before);
      keeper.finish_keeping();
      fast.mutable_knowledge().keep_index_in(kept);
    }
    reference_env.stamps = false;
    // The fast side's front end takes whole stretches, the reference's a
    // character at a time.
    fast_ui.each_character = false;
    fast_env.files[AppFile::kKnowledge] = file;
    reference_env.files[AppFile::kKnowledge] = file;
    EXPECT_TRUE(fast.start_up("/app").ok());
    EXPECT_TRUE(reference.start_up("/app").ok());
  }

  // Applies `change` to both knowledge files, as an edit by hand.
  template <typename Change>
  void edit_by_hand(Change change) {
    change(fast_env.files[AppFile::kKnowledge]);
    change(reference_env.files[AppFile::kKnowledge]);
  }

  void expect_same(const std::string& trail) {
    dynamic_cast<Knowledge&>(fast.mutable_knowledge()).finish_keeping();
    const ChatState& a = fast.state();
    const ChatState& b = reference.state();
    EXPECT_EQ(fast.transcript(), reference.transcript()) << trail;
    EXPECT_EQ(fast_ui.transcript, reference_ui.transcript) << trail;
    EXPECT_EQ(fast_env.files, reference_env.files) << trail;
    EXPECT_EQ(fast_ui.errors, reference_ui.errors) << trail;
    EXPECT_EQ(fast.knowledge().carried(), reference.knowledge().carried()) << trail;
    EXPECT_EQ(a.answered, b.answered) << trail;
    EXPECT_EQ(a.mayspeak, b.mayspeak) << trail;
    EXPECT_EQ(a.username, b.username) << trail;
    EXPECT_EQ(held_lines(fast.knowledge()), held_lines(reference.knowledge())) << trail;
  }

  std::shared_ptr<testing::MemoryIndexStore> kept = std::make_shared<testing::MemoryIndexStore>();
  testing::FakeEnv fast_env;
  testing::FakeEnv reference_env;
  testing::RecordingUi fast_ui;
  testing::RecordingUi reference_ui;
  Engine fast{fast_env, fast_ui};
  Engine reference{reference_env, reference_ui, std::make_unique<testing::ReferenceKnowledge>()};
};

// Questions with many yes/no probes, each of which searches the rest of the
// line, over knowledge of every shape: the carried token settles, moves
// without finding anything, or keeps changing.
TEST(KnowledgeDifferentialTest, EnginesAgreeOnLinesOfManyProbes) {
  const char* const files[] = {
      "il gatto \xE8 nero . \r\nLuca ama il mare . \r\n",  // learned lines
      "il gatto nero\r\nLuca ama il mare",                 // no period
      "gattonero.Lucaamailmare.",                          // no blank
      "Luca ama.il mare",                                  // blanks after the last period
      "gattonero.Luca ama il mare",                        // blanks only after it
      "",
  };
  const char* const lines[] = {
      "conosci conosci gatto sei mare?",
      "sei sei sei sei sei?",
      "conosci mare luca conosci xyz?",
      "dove sei Luca conosci il mare nero?",
  };
  for (const char* file : files) {
    Twin twin(file);
    std::string trail = ::testing::PrintToString(file);
    for (int round = 0; round < 3; ++round) {
      for (const char* line : lines) {
        twin.fast.submit(line);
        twin.reference.submit(line);
        trail += std::string(" | ") + line;
        twin.expect_same(trail);
        // Doubling in every search, the reference's token would soon fill the memory.
        if (twin.reference.knowledge().carried().size() > 4096) {
          twin.fast.mutable_knowledge().carry("");
          twin.reference.mutable_knowledge().carry("");
        }
      }
    }
  }
}

TEST(KnowledgeDifferentialTest, EnginesAgreeOnWholeSessions) {
  Random random(7);
  for (int session = 0; session < 200; ++session) {
    const std::string file = random.knowledge();
    // Every other session starts over an index kept of the file or of a part of it.
    const std::string kept_before =
        random.one_in(2) ? file : file.substr(0, random.below(file.size() + 1));
    Twin twin(file, session % 2 == 1, kept_before);
    std::string trail =
        "file " + ::testing::PrintToString(file) + " kept " + ::testing::PrintToString(kept_before);
    twin.expect_same(trail);
    for (int step = 0; step < 25 && !::testing::Test::HasFailure(); ++step) {
      const std::size_t kind = random.below(12);
      if (kind == 0) {
        const std::string more = random.knowledge();
        twin.edit_by_hand([&](std::string& f) { f += more; });
        trail += " | added by hand " + ::testing::PrintToString(more);
      } else if (kind == 1) {
        const std::string other = random.knowledge();
        twin.edit_by_hand([&](std::string& f) { f = other; });
        trail += " | rewritten by hand " + ::testing::PrintToString(other);
      } else if (kind == 2) {
        twin.fast.toggle_assimilation();
        twin.reference.toggle_assimilation();
        trail += " | assimilation switched";
      } else {
        const std::string line = random.chat_line();
        twin.fast.submit(line);
        twin.reference.submit(line);
        trail += " | " + ::testing::PrintToString(line);
      }
      twin.expect_same(trail);
      if (twin.reference.knowledge().carried().size() > kTokenLimit) {
        twin.fast.mutable_knowledge().carry("");
        twin.reference.mutable_knowledge().carry("");
      }
    }
  }
}

}  // namespace
}  // namespace ilvea
