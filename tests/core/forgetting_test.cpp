// Forgetting and restoring learned lines. The judge is an engine over the
// reference store whose knowledge file simply lacks the forgotten lines: for
// random knowledge, random forgotten sets and random sessions, Ilvea must say,
// carry, hold and write exactly what that engine does.
#include "core/forgetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "core/engine.h"
#include "core/knowledge_view.h"
#include "core/messages.h"
#include "fake_env.h"
#include "random_pick.h"
#include "reference_knowledge.h"

namespace ilvea {
namespace {

constexpr const char* kWords[] = {"gatto", "Gatto",   "cane",    "mare", "blu", "ciao", "Luca",
                                  "io",    "sono",    "\xE8",    "a",    "",    "sto",  "stai",
                                  "chi",   "chi\xE8", "conosci", "sei",  "[x]", "mare,"};
constexpr const char* kSeparators[] = {" ",        "  ",      ",",       ".",      ", ",
                                       ". ",       " . ",     "\r\n",    "\n",     "\r",
                                       "\r\n\r\n", " . \r\n", " . \r\n", " . \r\n"};

class Random : public testing::RandomPick {
 public:
  using RandomPick::RandomPick;
  std::string knowledge() {
    std::string file;
    const std::size_t pieces = below(40);
    for (std::size_t i = 0; i < pieces; ++i) {
      file += pick(kWords);
      if (!one_in(4)) file += pick(kSeparators);
    }
    return file;
  }
  std::string chat_line() {
    static constexpr const char* kFixed[] = {
        "chi sei?", "ciao sono Luca", "conosci gatto?", "il mare \xE8 blu", "a", "dove stai?"};
    if (one_in(4)) return pick(kFixed);
    std::string line;
    for (std::size_t i = 0, n = 1 + below(4); i < n; ++i) {
      if (i > 0) line += one_in(5) ? "  " : " ";
      line += pick(kWords);
    }
    if (one_in(3)) line += "?";
    return line;
  }
};

// The file's bytes as lines, each with the line end after it; empty lines too.
struct FileLine {
  std::string text;
  std::string end;
};
std::vector<FileLine> file_lines(std::string_view bytes) {
  std::vector<FileLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    std::size_t next = stop;
    if (stop < bytes.size()) next += bytes.substr(stop, 2) == "\r\n" ? 2 : 1;
    lines.push_back(
        {std::string(bytes.substr(at, stop - at)), std::string(bytes.substr(stop, next - stop))});
    at = next;
  }
  return lines;
}

// The text of the file's non-empty line `number`.
std::string text_of(std::string_view bytes, std::uint64_t number) {
  for (const FileLine& line : file_lines(bytes)) {
    if (!line.text.empty() && number-- == 0) return line.text;
  }
  return "(none)";
}

// The file's bytes without its non-empty lines numbered in `gone`, each with its line end.
std::string removed(std::string_view bytes, const std::set<std::uint64_t>& gone) {
  std::string kept;
  std::uint64_t number = 0;
  for (const FileLine& line : file_lines(bytes)) {
    if (!line.text.empty() && gone.count(number++) != 0) continue;
    kept += line.text + line.end;
  }
  return kept;
}

std::vector<std::string> held(const KnowledgeStore& store) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < store.linecount(); ++i) lines.emplace_back(store.line(i));
  return lines;
}

// An engine that forgets, and the judge: an engine over the reference store
// whose knowledge file is always the first's without the forgotten lines.
struct Pair {
  explicit Pair(const std::string& file) {
    env.files[AppFile::kKnowledge] = file;
    judge_env.stamps = false;
    judge_env.files[AppFile::kKnowledge] = file;
    EXPECT_TRUE(engine.start_up("/app").ok());
    EXPECT_TRUE(judge.start_up("/app").ok());
  }

  // After a change of the forgotten set: the judge's file is made anew and
  // read again; the carried token goes on as it was.
  void judge_reads_again() {
    judge_env.files[AppFile::kKnowledge] = removed(env.files[AppFile::kKnowledge], gone);
    ASSERT_TRUE(judge.download().ok());
  }

  void forget(std::size_t line, std::string& trail) {
    const Engine::ChosenLine choice = engine.chosen(line);
    trail += " | forget " + ::testing::PrintToString(choice.text);
    ASSERT_EQ(text_of(env.files[AppFile::kKnowledge], choice.file_line), choice.text) << trail;
    ASSERT_TRUE(engine.forget({choice}).ok()) << trail;
    gone.insert(choice.file_line);
    judge_reads_again();
  }

  // Several held lines at once, each by its held number.
  void forget_all(const std::set<std::size_t>& lines, std::string& trail) {
    std::vector<Engine::ChosenLine> choices;
    trail += " | forget";
    for (const std::size_t line : lines) {
      choices.push_back(engine.chosen(line));
      trail += " " + ::testing::PrintToString(choices.back().text);
      gone.insert(choices.back().file_line);
    }
    ASSERT_TRUE(engine.forget(choices).ok()) << trail;
    judge_reads_again();
  }

  void restore_all(const std::set<std::size_t>& which, std::string& trail) {
    std::vector<Engine::ChosenLine> choices;
    trail += " | restore";
    for (const std::size_t i : which) {
      const ForgottenLine& line = engine.forgotten()[i];
      choices.push_back({line.line, line.text});
      trail += " " + ::testing::PrintToString(line.text);
      gone.erase(line.line);
    }
    ASSERT_TRUE(engine.restore(choices).ok()) << trail;
    judge_reads_again();
  }

  void restore(std::size_t which, std::string& trail) {
    const ForgottenLine line = engine.forgotten()[which];
    trail += " | restore " + ::testing::PrintToString(line.text);
    ASSERT_TRUE(engine.restore({{line.line, line.text}}).ok()) << trail;
    gone.erase(line.line);
    judge_reads_again();
  }

  void expect_same(const std::string& trail) {
    EXPECT_EQ(engine.transcript(), judge.transcript()) << trail;
    EXPECT_EQ(engine.knowledge().carried(), judge.knowledge().carried()) << trail;
    EXPECT_EQ(engine.state().answered, judge.state().answered) << trail;
    EXPECT_EQ(engine.state().mayspeak, judge.state().mayspeak) << trail;
    EXPECT_EQ(held(engine.knowledge()), held(judge.knowledge())) << trail;
    // The same lines: empty ones, which every reading skips, may differ.
    EXPECT_EQ(testing::split_lines(removed(env.files[AppFile::kKnowledge], gone)),
              testing::split_lines(judge_env.files[AppFile::kKnowledge]))
        << trail;
    for (const AppFile file : {AppFile::kNames, AppFile::kLog}) {
      EXPECT_EQ(env.files[file], judge_env.files[file]) << trail;
    }
    std::set<std::uint64_t> listed;
    for (const ForgottenLine& line : engine.forgotten()) {
      listed.insert(line.line);
      EXPECT_EQ(line.text, text_of(env.files[AppFile::kKnowledge], line.line)) << trail;
    }
    EXPECT_EQ(listed, gone) << trail;
    EXPECT_TRUE(ui.errors.empty()) << trail << ": " << ::testing::PrintToString(ui.errors);
  }

  testing::FakeEnv env;
  testing::FakeEnv judge_env;
  testing::RecordingUi ui;
  testing::RecordingUi judge_ui;
  Engine engine{env, ui};
  Engine judge{judge_env, judge_ui, std::make_unique<testing::ReferenceKnowledge>()};
  std::set<std::uint64_t> gone;  // the forgotten lines, by number in the file
};

TEST(ForgettingTest, SessionsAnswerAsIfTheForgottenLinesWereNeverWritten) {
  Random random(24);
  for (int session = 0; session < 300 && !::testing::Test::HasFailure(); ++session) {
    const std::string file = random.knowledge();
    Pair pair(file);
    std::string trail = "file " + ::testing::PrintToString(file);
    for (int step = 0; step < 30 && !::testing::Test::HasFailure(); ++step) {
      const std::size_t kind = random.below(14);
      const std::size_t lines = pair.engine.knowledge().linecount();
      if (kind < 3 && lines > 0) {
        pair.forget(random.below(lines), trail);
      } else if (kind == 3 && !pair.engine.forgotten().empty()) {
        pair.restore(random.below(pair.engine.forgotten().size()), trail);
      } else if (kind == 4) {
        // Another program adds lines at the end; both engines notice at their next statement.
        const std::string more = "\r\n" + random.knowledge();
        pair.env.files[AppFile::kKnowledge] += more;
        pair.judge_env.files[AppFile::kKnowledge] += more;
        trail += " | added by hand " + ::testing::PrintToString(more);
      } else if (kind == 5) {
        pair.engine.toggle_assimilation();
        pair.judge.toggle_assimilation();
        trail += " | assimilation switched";
      } else if (kind == 6) {
        const std::string word = random.pick(kWords);
        const std::string before = pair.engine.knowledge().carried();
        const KnowledgeStore::Match got = pair.engine.preview(word);
        const KnowledgeStore::Match expected = pair.judge.preview(word);
        EXPECT_EQ(got.found, expected.found) << trail << " | preview " << word;
        EXPECT_EQ(got.fragment, expected.fragment) << trail << " | preview " << word;
        EXPECT_EQ(pair.engine.knowledge().carried(), before) << trail << " | preview " << word;
      } else {
        const std::string line = random.chat_line();
        pair.engine.submit(line);
        pair.judge.submit(line);
        trail += " | " + ::testing::PrintToString(line);
      }
      pair.expect_same(trail);
      if (pair.judge.knowledge().carried().size() > (1 << 14)) {
        pair.engine.mutable_knowledge().carry("");
        pair.judge.mutable_knowledge().carry("");
      }
    }
    // Everything restored: the first engine answers as over the file it now holds.
    while (!pair.engine.forgotten().empty() && !::testing::Test::HasFailure()) {
      pair.restore(0, trail);
    }
    pair.expect_same(trail + " | all restored");
    EXPECT_EQ(testing::split_lines(pair.judge_env.files[AppFile::kKnowledge]),
              testing::split_lines(pair.env.files[AppFile::kKnowledge]));
  }
}

// Many forgets and restores in one session, of one line or several, the first
// and the last lines most often, with statements learned and lines added by
// another program between them. While the files stay as the held knowledge has
// them, a forget or restore reads neither file: the held lines change in place.
TEST(ForgettingTest, ManyForgetsAndRestoresChangeTheHeldLinesInPlace) {
  Random random(2425);
  for (int session = 0; session < 200 && !::testing::Test::HasFailure(); ++session) {
    Pair pair(random.knowledge() + random.knowledge());
    std::string trail = "file " + ::testing::PrintToString(pair.env.files[AppFile::kKnowledge]);
    bool read_since = true;  // the files changed since the last read
    // A held or forgotten line: the first or the last half of the time.
    const auto some = [&](std::size_t count) {
      if (random.one_in(2)) return random.one_in(2) ? std::size_t{0} : count - 1;
      return random.below(count);
    };
    for (int step = 0; step < 40 && !::testing::Test::HasFailure(); ++step) {
      const std::size_t kind = random.below(12);
      const std::size_t lines = pair.engine.knowledge().linecount();
      const std::size_t forgotten = pair.engine.forgotten().size();
      const int reads = pair.env.reads + pair.env.partial_reads;
      bool mended = false;
      if (kind < 3 && lines > 0) {
        std::set<std::size_t> chosen;
        for (std::size_t n = 1 + random.below(3); n > 0; --n) chosen.insert(some(lines));
        pair.forget_all(chosen, trail);
        mended = true;
      } else if (kind < 6 && forgotten > 0) {
        std::set<std::size_t> chosen;
        for (std::size_t n = 1 + random.below(3); n > 0; --n) chosen.insert(some(forgotten));
        pair.restore_all(chosen, trail);
        mended = true;
      } else if (kind == 6 && lines > 0) {
        const Engine::ChosenLine last = pair.engine.chosen(lines - 1);
        trail += " | annulla";
        ASSERT_TRUE(pair.engine.forget_last().ok()) << trail;
        pair.gone.insert(last.file_line);
        pair.judge_reads_again();
        mended = true;
      } else if (kind == 7) {
        // Running on into the last line only while that line is held: a
        // forgotten line that grew is another line, which the judge's file
        // cannot show.
        const std::size_t file_lines =
            testing::split_lines(pair.env.files[AppFile::kKnowledge]).size();
        const bool last_held = file_lines == 0 || pair.gone.count(file_lines - 1) == 0;
        const std::string more = (last_held && random.one_in(2) ? "" : "\r\n") + random.knowledge();
        pair.env.files[AppFile::kKnowledge] += more;
        pair.judge_env.files[AppFile::kKnowledge] += more;
        trail += " | added by hand " + ::testing::PrintToString(more);
        read_since = true;
        // A line that grew is taken in by the next statement, before it is
        // chosen as it is now.
        if (!more.starts_with("\r\n")) {
          for (Engine* engine : {&pair.engine, &pair.judge}) {
            const bool learning = engine->state().assimilating;
            if (!learning) engine->toggle_assimilation();
            engine->submit("il gatto dorme");
            if (!learning) engine->toggle_assimilation();
          }
          trail += " | learned";
        }
      } else if (kind == 8) {
        pair.engine.toggle_assimilation();
        pair.judge.toggle_assimilation();
        trail += " | assimilation switched";
      } else {
        const std::string line = random.chat_line();
        pair.engine.submit(line);
        pair.judge.submit(line);
        trail += " | " + ::testing::PrintToString(line);
      }
      if (mended && !read_since) {
        EXPECT_EQ(pair.env.reads + pair.env.partial_reads, reads) << trail << ": read again";
      }
      if (!mended && pair.env.reads + pair.env.partial_reads != reads) read_since = false;
      if (mended && read_since) read_since = false;
      pair.expect_same(trail);
      if (pair.judge.knowledge().carried().size() > (1 << 14)) {
        pair.engine.mutable_knowledge().carry("");
        pair.judge.mutable_knowledge().carry("");
      }
    }
  }
}

// The record file read by itself: later records win, a line forgotten twice is
// forgotten once, and what does not read as a record is skipped.
TEST(ForgettingTest, RecordsLeaveTheKeysTheyName) {
  const LineKey a{3, 5, line_hash("gatto")};
  const LineKey b{7, 4, line_hash("mare")};
  const std::string forget_a = forget_record(a, true);
  const std::string forget_b = forget_record(b, true);
  const std::string restore_a = forget_record(a, false);
  EXPECT_EQ(forget_record({17, 19, 0xf3a9c0d5e7b1a22}, true),
            "dimenticata 17 19 0f3a9c0d5e7b1a22\r\n");
  const struct {
    const char* name;
    std::string records;
    std::vector<LineKey> keys;
  } cases[] = {
      {"none", "", {}},
      {"one", forget_a, {a}},
      {"twice", forget_a + forget_a, {a}},
      {"restored", forget_a + forget_b + restore_a, {b}},
      {"restored, forgotten again", forget_a + restore_a + forget_a, {a}},
      {"restored before forgotten", restore_a + forget_b, {b}},
      {"torn tail", forget_a + forget_b.substr(0, 15), {a}},
      {"lone line ends", "\n" + forget_a + "\r" + forget_b, {a, b}},
      {"edited by hand", "dimenticata 3 5\r\nxyz\r\n" + forget_b + "dimenticata 3 5 1 \r\n", {b}},
  };
  for (const auto& c : cases) EXPECT_EQ(forgotten_keys(c.records), c.keys) << c.name;
}

// Where the records find their lines when the file has changed under them.
TEST(ForgettingTest, ForgottenLinesAreFoundByTheirTextWhenTheFileMoved) {
  const auto key = [](std::uint64_t line, std::string_view text) {
    return LineKey{line, text.size(), line_hash(text)};
  };
  const auto lines_of = [](const std::vector<ForgottenLine>& found) {
    std::vector<std::uint64_t> lines;
    for (const ForgottenLine& f : found) lines.push_back(f.line);
    return lines;
  };
  const std::string file = "uno . \r\ndue . \r\n\r\ntre . \r\ndue . \r\n";
  const struct {
    const char* name;
    std::vector<LineKey> keys;
    std::vector<std::uint64_t> lines;
    std::string without;
  } cases[] = {
      {"in place", {key(1, "due . ")}, {1}, "uno . \r\n\r\ntre . \r\ndue . \r\n"},
      {"the second copy", {key(3, "due . ")}, {3}, "uno . \r\ndue . \r\n\r\ntre . \r\n"},
      {"moved", {key(0, "tre . ")}, {2}, "uno . \r\ndue . \r\n\r\ndue . \r\n"},
      {"past the end", {key(9, "uno . ")}, {0}, "due . \r\n\r\ntre . \r\ndue . \r\n"},
      {"both copies, one moved",
       {key(1, "due . "), key(0, "due . ")},
       {1, 3},
       "uno . \r\n\r\ntre . \r\n"},
      {"no such line", {key(1, "quattro . ")}, {}, file},
  };
  for (const auto& c : cases) {
    const std::vector<ForgottenLine> found = find_forgotten(file, c.keys);
    EXPECT_EQ(lines_of(found), c.lines) << c.name;
    std::string without = file;
    remove_lines(&without, found);
    EXPECT_EQ(without, c.without) << c.name;
  }
}

// Once another program has moved forgotten lines, a record may name its line
// elsewhere, or none; a restore then leaves what a fresh start over the same
// files finds (here a reload gives the second "b" a record that only the
// first matched).
TEST(ForgettingTest, ARestoreAfterTheFileMovedLeavesWhatAFreshStartFinds) {
  const struct {
    const char* name;
    const char* file;
    std::vector<std::size_t> forgets;  // held lines, one forget each
    const char* edited;                // the file as another program leaves it
  } cases[] = {
      {"both copies, moved down", "b . \r\nb . \r\n", {0, 0}, "x . \r\nb . \r\nb . \r\n"},
      {"one copy left", "b . \r\na . \r\nb . \r\n", {0, 1}, "b . \r\na . \r\n"},
      {"nothing moved", "b . \r\nb . \r\n", {1, 0}, "b . \r\nb . \r\n"},
  };
  const auto lines_of = [](const Engine& engine) {
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    for (const ForgottenLine& f : engine.forgotten()) lines.emplace_back(f.line, f.text);
    return lines;
  };
  for (const auto& c : cases) {
    testing::FakeEnv env;
    testing::RecordingUi ui;
    env.files[AppFile::kKnowledge] = c.file;
    Engine engine(env, ui);
    ASSERT_TRUE(engine.start_up("/app").ok()) << c.name;
    for (const std::size_t line : c.forgets) {
      ASSERT_TRUE(engine.forget({engine.chosen(line)}).ok()) << c.name;
    }
    env.files[AppFile::kKnowledge] = c.edited;
    ASSERT_TRUE(engine.notice_changes().ok()) << c.name;
    ASSERT_FALSE(engine.forgotten().empty()) << c.name;
    const ForgottenLine first = engine.forgotten().front();
    ASSERT_TRUE(engine.restore({{first.line, first.text}}).ok()) << c.name;

    testing::RecordingUi fresh_ui;
    Engine fresh(env, fresh_ui);
    ASSERT_TRUE(fresh.start_up("/app").ok()) << c.name;
    EXPECT_EQ(lines_of(engine), lines_of(fresh)) << c.name;
    EXPECT_EQ(held(engine.knowledge()), held(fresh.knowledge())) << c.name;
  }
}

// A search by word compares as the keyword search does: each line holds the
// word iff the reference store, over that line alone, finds it.
TEST(ForgettingTest, WordSearchComparesAsTheKeywordSearch) {
  Random random(2401);
  for (int round = 0; round < 300; ++round) {
    testing::ReferenceKnowledge store;
    store.load(random.knowledge());
    const std::string word = random.pick(kWords);
    WordSearch search(word);
    std::vector<std::size_t> found;
    while (!search.done(store)) search.more(store, 3, 5, &found);
    std::vector<std::size_t> expected;
    for (std::size_t entry = 0; entry < store.linecount(); ++entry) {
      testing::ReferenceKnowledge alone;
      alone.load(std::string(store.line(line_of_entry(store, entry))) + " .");
      if (word.empty() || alone.search(search_keyword(word), false).found)
        expected.push_back(entry);
    }
    EXPECT_EQ(found, expected) << "word " << word;
  }
}

TEST(ForgettingTest, ChoicesThatNoLongerMatchChangeNothing) {
  testing::FakeEnv env;
  testing::RecordingUi ui;
  env.files[AppFile::kKnowledge] = "il gatto . \r\nil cane . \r\n";
  Engine engine(env, ui);
  ASSERT_TRUE(engine.start_up("/app").ok());
  EXPECT_TRUE(engine.forget({{0, "il cane . "}}).is_not_found()) << "another text";
  EXPECT_TRUE(engine.forget({{5, "il gatto . "}}).is_not_found()) << "no such line";
  EXPECT_TRUE(engine.restore({{0, "il gatto . "}}).is_not_found()) << "not forgotten";
  EXPECT_EQ(env.files.count(AppFile::kForgotten), 0u);
  ASSERT_TRUE(engine.forget({engine.chosen(0), engine.chosen(0)}).ok());
  EXPECT_EQ(engine.forgotten().size(), 1u);
  EXPECT_TRUE(engine.forget({{0, "il gatto . "}}).is_not_found()) << "forgotten already";
  ASSERT_TRUE(engine.forget_last().ok());
  EXPECT_EQ(engine.knowledge().linecount(), 0u);
  EXPECT_TRUE(engine.forget_last().is_not_found()) << "nothing left";
}

// The user chooses from the knowledge as Ilvea last held it; another program or
// a second Ilvea may change the files before the choice is acted on. A choice
// that is no longer as shown records nothing, is told once, and Ilvea holds
// the knowledge as a fresh start over the files would.
TEST(ForgettingTest, AChoiceChangedOrGoneSinceItWasShownRecordsNothing) {
  const std::string two = "il gatto dorme . \r\nil cane abbaia . \r\n";
  const std::string open_last = "il gatto dorme . \r\nil cane abbaia";
  enum class Act { kForget, kRestore, kUndoLast };
  const struct {
    const char* name;
    std::string knowledge;
    bool forget_first;  // line 0 is forgotten before the choice is made
    Act action;
    // What happens after the choice: to the folder, or through a second Ilvea.
    std::function<void(testing::FakeEnv&, Engine& second)> outside;
  } cases[] = {
      {"text run on into the last line, then forgotten", open_last, false, Act::kForget,
       [](testing::FakeEnv& env, Engine&) { env.files[AppFile::kKnowledge] += "xyz"; }},
      {"the last line run on, then annulla", open_last, false, Act::kUndoLast,
       [](testing::FakeEnv& env, Engine&) { env.files[AppFile::kKnowledge] += "xyz"; }},
      {"the line taken out by hand", two, false, Act::kForget,
       [](testing::FakeEnv& env, Engine&) {
         env.files[AppFile::kKnowledge] = "il gatto dorme . \r\n";
       }},
      {"a second Ilvea forgot it first", two, false, Act::kForget,
       [](testing::FakeEnv&, Engine& second) {
         ASSERT_TRUE(second.forget({second.chosen(1)}).ok());
       }},
      {"a forgotten line changed by hand, then restored", two, true, Act::kRestore,
       [](testing::FakeEnv& env, Engine&) {
         env.files[AppFile::kKnowledge] = "il gatto dorme sempre . \r\nil cane abbaia . \r\n";
       }},
      {"a second Ilvea restored it first", two, true, Act::kRestore,
       [](testing::FakeEnv&, Engine& second) {
         ASSERT_TRUE(
             second.restore({{second.forgotten()[0].line, second.forgotten()[0].text}}).ok());
       }},
  };
  for (const auto& c : cases) {
    testing::FakeEnv env;
    testing::RecordingUi ui;
    testing::RecordingUi second_ui;
    env.files[AppFile::kKnowledge] = c.knowledge;
    Engine engine(env, ui);
    ASSERT_TRUE(engine.start_up("/app").ok()) << c.name;
    if (c.forget_first) {
      ASSERT_TRUE(engine.forget({engine.chosen(0)}).ok()) << c.name;
    }
    Engine second(env, second_ui);
    ASSERT_TRUE(second.start_up("/app").ok()) << c.name;
    const Engine::ChosenLine choice =
        c.action == Act::kRestore
            ? Engine::ChosenLine{engine.forgotten()[0].line, engine.forgotten()[0].text}
            : engine.chosen(engine.knowledge().linecount() - 1);
    c.outside(env, second);
    const auto files = env.files;
    const Status status = c.action == Act::kForget    ? engine.forget({choice})
                          : c.action == Act::kRestore ? engine.restore({choice})
                                                      : engine.forget_last();
    EXPECT_TRUE(status.is_not_found()) << c.name << ": " << status.message();
    const std::string told = c.action == Act::kRestore ? kRestoreChoiceGone : kForgetChoiceGone;
    EXPECT_EQ(ui.errors, std::vector<std::string>{told}) << c.name << ": told once";
    EXPECT_EQ(env.files, files) << c.name << ": nothing recorded";
    testing::RecordingUi fresh_ui;
    Engine fresh(env, fresh_ui);
    ASSERT_TRUE(fresh.start_up("/app").ok()) << c.name;
    EXPECT_EQ(held(engine.knowledge()), held(fresh.knowledge())) << c.name << ": caught up";
    EXPECT_EQ(engine.forgotten().size(), fresh.forgotten().size()) << c.name;
  }
}

// A forget or restore whose record cannot be written changes nothing: the
// failure is told once, both files keep what they held and Ilvea answers as
// before.
TEST(ForgettingTest, AFailedRecordChangesNothing) {
  const struct {
    const char* name;
    std::string knowledge;
    bool restore;
    std::optional<AppFile> failing;  // the append that fails; none: the reads fail
  } cases[] = {
      {"forget", "il gatto dorme . \r\n", false, AppFile::kForgotten},
      {"restore", "il gatto dorme . \r\n", true, AppFile::kForgotten},
      // The files are read before anything is written.
      {"forget, the files unreadable", "il gatto dorme . \r\n", false, std::nullopt},
      {"restore, the files unreadable", "il gatto dorme . \r\n", true, std::nullopt},
  };
  for (const auto& c : cases) {
    testing::FakeEnv world;
    testing::ErrorEnv env(world);
    testing::RecordingUi ui;
    world.files[AppFile::kKnowledge] = c.knowledge;
    Engine engine(env, ui);
    ASSERT_TRUE(engine.start_up("/app").ok()) << c.name;
    if (c.restore) {
      ASSERT_TRUE(engine.forget_last().ok()) << c.name;
    }
    const auto files = world.files;
    const std::size_t forgotten = engine.forgotten().size();
    if (c.failing) {
      env.fail_appends[*c.failing] = true;
    } else {
      env.fail_reads = true;
    }
    const Status status =
        c.restore ? engine.restore({{0, "il gatto dorme . "}}) : engine.forget_last();
    EXPECT_EQ(status.code(), Status::Code::kIoError) << c.name;
    EXPECT_NE(
        status.message().find(c.failing ? "injected append failure" : "injected read failure"),
        std::string::npos)
        << c.name;
    EXPECT_EQ(ui.errors, std::vector<std::string>{status.message()}) << c.name << ": told once";
    EXPECT_EQ(world.files, files) << c.name;
    EXPECT_EQ(engine.forgotten().size(), forgotten) << c.name;
    env.fail_appends.clear();
    env.fail_reads = false;
    engine.submit("dorme?");
    EXPECT_EQ(engine.transcript().ends_with(c.restore ? ">non lo so...\r\n>" : "dorme \r\n>"), true)
        << c.name << ": " << engine.transcript();
  }
}

// Two copies of Ilvea over one folder: what one forgets, the other leaves out
// once it reads the files again, at its next statement or when it lists what
// it knows, as it notices the other's learned lines; its own records name the
// lines as the file holds them.
TEST(ForgettingTest, ASecondIlveaNoticesForgetsAsItNoticesLearnedLines) {
  testing::FakeEnv env;
  testing::RecordingUi first_ui;
  testing::RecordingUi second_ui;
  env.files[AppFile::kKnowledge] = "il gatto dorme . \r\nil cane abbaia . \r\n";
  Engine first(env, first_ui);
  Engine second(env, second_ui);
  ASSERT_TRUE(first.start_up("/app").ok());
  ASSERT_TRUE(second.start_up("/app").ok());
  ASSERT_TRUE(first.forget({first.chosen(0)}).ok());
  second.submit("dorme?");
  EXPECT_TRUE(second.transcript().ends_with(">il gatto dorme \r\n>")) << "not noticed yet";
  second.submit("il mare \xE8 blu");
  second.submit("dorme?");
  EXPECT_TRUE(second.transcript().ends_with(">dorme?\r\n>non lo so...\r\n>"));
  // The second forgets the first's newest line; the first sees it when it looks.
  ASSERT_TRUE(second.forget_last().ok());
  EXPECT_EQ(first.knowledge().linecount(), 1u);
  ASSERT_TRUE(first.notice_changes().ok());
  ASSERT_EQ(first.knowledge().linecount(), 1u);
  EXPECT_EQ(first.knowledge().line(0), "il cane abbaia . ");
  EXPECT_EQ(first.forgotten().size(), 2u);
  EXPECT_TRUE(first_ui.errors.empty() && second_ui.errors.empty());
}

}  // namespace
}  // namespace ilvea
