#include "core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "case_name.h"
#include "core/knowledge.h"
#include "fake_env.h"

namespace ilvea {
namespace {

using testing::ErrorEnv;
using testing::FakeEnv;
using testing::RecordingUi;
using Lines = std::vector<std::string>;

// An engine started at 15:04:05 (no greeting) with the given knowledge, its
// start-up lines already cleared from the recorded transcript.
struct Chat {
  explicit Chat(std::string knowledge = "") {
    env.files[AppFile::kKnowledge] = std::move(knowledge);
    EXPECT_TRUE(engine.start_up("/app").ok());
    ui.transcript.clear();
  }
  // Submits a line and returns what was said after the echo, one entry a line.
  Lines say(const std::string& line) {
    ui.transcript.clear();
    engine.submit(line);
    Lines lines = ui.transcript_lines();
    if (lines.size() < 2) {
      ADD_FAILURE() << "no echo and prompt: \"" << ui.transcript << "\"";
      return {};
    }
    EXPECT_EQ(lines.front(), line) << "the echo";
    EXPECT_EQ(lines.back(), ">") << "the prompt";
    return Lines(lines.begin() + 1, lines.end() - 1);
  }
  FakeEnv env;
  ErrorEnv faults{env};
  RecordingUi ui;
  Engine engine{faults, ui};
};

// ---------------------------------------------------------------------------
// uscita

// A window gets a yield after every character; a front end that shows no
// line as it is typed gets each shown stretch whole and one yield a line.
TEST(UscitaTest, BracketsHideText) {
  const struct {
    const char* line;
    const char* shown;
    Lines stretches;  // handed to a front end that takes stretches
  } cases[] = {{"ab[cd]ef", "ab]ef", {"ab", "]ef"}},
               {"[abc", "", {}},
               {"x]y", "x]y", {"x]y"}},
               {"", "", {}},
               {"a[b[c]d]e", "a]d]e", {"a", "]d]e"}},
               {"[x]]", "]]", {"]]"}},
               {"[a][b]", "]]", {"]", "]"}}};
  for (const bool each_character : {true, false}) {
    for (const auto& c : cases) {
      FakeEnv env;
      RecordingUi ui;
      ui.each_character = each_character;
      ui.keep_pieces = true;
      Engine engine(env, ui);
      ui.bot = true;
      engine.uscita(c.line);
      EXPECT_EQ(ui.transcript, std::string(c.shown) + "\r\n>") << c.line;
      EXPECT_EQ(env.relayed, (std::vector<FakeEnv::Relayed>{{c.line, RelayKind::kSay}})) << c.line;
      const std::size_t characters = std::string_view(c.line).size();
      EXPECT_EQ(ui.yields, static_cast<int>(each_character ? characters : 1)) << c.line;
      if (each_character) continue;
      Lines pieces = c.stretches;
      pieces.push_back("\r\n>");
      EXPECT_EQ(ui.pieces, pieces) << c.line;
    }
  }
}

TEST(UscitaTest, RelaysWholeLineAfterTypingItAndBeforeThePrompt) {
  FakeEnv env;
  RecordingUi ui;
  Engine engine(env, ui);
  ui.bot = true;
  engine.uscita("ab[cd]ef");
  ASSERT_EQ(env.relayed.size(), 1u);
  EXPECT_EQ(env.relayed[0], (FakeEnv::Relayed{"ab[cd]ef", RelayKind::kSay}));
  EXPECT_EQ(ui.transcript, "ab]ef\r\n>");
}

// Also where the front end takes whole stretches: a spoken line is typed a
// character at a time.
TEST(UscitaTest, VoiceSpellsShownCharactersUpperCasedOnlyWhenAnswered) {
  for (const bool each_character : {true, false}) {
    Chat chat;
    chat.ui.each_character = each_character;
    chat.engine.toggle_voice();
    chat.engine.uscita("no");  // answered is false after start-up
    EXPECT_TRUE(chat.env.spoken.empty());

    chat.env.files[AppFile::kKnowledge] = "";
    chat.say("che fai?");  // a fixed answer sets answered
    EXPECT_EQ(chat.env.spoken, (Lines{"P", "A", "R", "L", "O", " ", "C", "O", "N", " ", "T", "E"}));
    chat.env.spoken.clear();
    chat.ui.yields = 0;
    chat.engine.uscita("\xE8 [x]y");
    EXPECT_EQ(chat.env.spoken, (Lines{"\xC8", " ", "]", "Y"}));
    EXPECT_EQ(chat.ui.yields, 6);
  }
}

// A line end or another control inside a submitted line (Ctrl-V in a terminal,
// a paste into the window) is a blank from the start: the name ends there, and
// no record holds a CR that would read back as two lines.
TEST(UscitaTest, ControlsInASubmittedLineAreBlanksFromTheStart) {
  Chat chat;
  chat.ui.bot = true;
  chat.ui.transcript.clear();
  chat.engine.submit("ciao sono Ada\r/quit\n\x1B");
  EXPECT_EQ(chat.ui.transcript, "ciao sono Ada /quit  \r\n>piacere di conoscerti Ada\r\n>");
  EXPECT_EQ(chat.env.files[AppFile::kNames], "Ada . \r\n");
  chat.env.spoken.clear();
  chat.engine.toggle_voice();
  chat.engine.toggle_assimilation();
  chat.engine.submit(
      "il\tmare \xE8\x81"
      "blu");
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "il mare \xE8 blu . \r\n");
  EXPECT_EQ(chat.env.relayed.back().text, "s\xEC...ho capito");
}

TEST(UscitaTest, EchoIsNeverRelayed) {
  Chat chat;
  chat.ui.bot = true;
  chat.say("che fai?");
  EXPECT_EQ(chat.env.relayed, (std::vector<FakeEnv::Relayed>{{"parlo con te", RelayKind::kSay}}));
}

// ---------------------------------------------------------------------------
// analize

struct AnalysisCase {
  const char* name;
  const char* knowledge;
  const char* line;
  Lines replies;
  friend void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.name; }
};

const AnalysisCase kAnalysisCases[] = {
    {"chi sei", "", "chi sei?", {">no", ">sono una ragazza ^_^ . "}},
    {"sei m o f", "", "sei m o f?", {">no", ">f"}},
    {"m o f", "", "m o f?", {">f"}},
    {"da dove dgt without question mark", "", "da dove dgt", {">digito da livorno e te?"}},
    {"di dove sei", "", "di dove sei?", {">no", ">di livorno...e tu?"}},
    {"che ore sono", "", "che ore sono?", {">sono le ore 15:04:05"}},
    {"che ora e'", "", "che ora e'?", {">sono le ore 15:04:05"}},
    {"dove sei with knowledge", "so dove andare . ", "dove sei?", {">so dove andare ", ">s\xEC "}},
    {"che fa falls back", "", "che fa?", {">non lo so..."}},
    {"statement without question says nothing more", "", "ciao bella", {}},
    {"retry finds the first person",
     "mi chiamo Ilvea . ",
     "come ti chiami?",
     {">mi chiamo Ilvea "}},
    {"retry through io", "ti capisco io . ", "capisci?", {">ti capisco io "}},
    {"conosci searched silently then aloud",
     "conosci Roma . ",
     "conosci Roma?",
     {">s\xEC ", ">conosci Roma "}},
    {"empty last word: no retry", "", "come stai ?", {">non lo so..."}},
    {"question mark alone", "", "?", {">non lo so..."}},
    {"one-letter last word other than i: no retry", "", "e tu x?", {">non lo so..."}},
    {"search substitutions", "io sto bene . ", "STAI?", {">io sto bene "}},
    {"linking verb in a question does nothing", "", "era tu?", {">non lo so..."}},
    {"capital Che ore sono learns sono and falls back",
     "",
     "Che ore sono?",
     {">s\xEC...ho capito", ">non lo so..."}},
    {"the probe's no answers the line", "", "sei stanca?", {">no"}},
    {"the probe searches its own word",
     "la pizza conosci bene . ",
     "conosci?",
     {">s\xEC ", ">la pizza conosci bene "}},
    {"three-letter words are not searched", "il mare \xE8 blu . ", "blu?", {">non lo so..."}},
    {"three-letter words are not probed", "il mare \xE8 blu . ", "conosci blu?", {">no"}},
    {"three-letter words are not probed while the token moves", ". blu", "conosci blu?", {">no"}},
};

class AnalysisTest : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisTest, Replies) {
  const AnalysisCase& c = GetParam();
  Chat chat(c.knowledge);
  EXPECT_EQ(chat.say(c.line), c.replies);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalysisTest, ::testing::ValuesIn(kAnalysisCases),
                         testing::CaseName());

TEST(AnalysisTest, WordsPastTheLineReadAsEmpty) {
  Chat chat;
  chat.say("uno due tre quattro cinque");
  chat.say("io sono");  // the verb is the last word: the name is empty
  EXPECT_EQ(chat.engine.state().username, "");
  EXPECT_EQ(chat.engine.word_at(3), "");
  EXPECT_EQ(chat.engine.word_at(0), "");
}

// Only the first 100 words of a line are analysed: a word or a verb after them
// is neither searched nor learned at, but a "?" after them still asks.
TEST(AnalysisTest, WordsPastTheHundredthAreNotAnalysed) {
  std::string words;
  for (int i = 0; i < 99; ++i) words += "x ";
  Chat chat("il cielo \xE8 blu . \r\n");
  EXPECT_EQ(chat.say(words + "cielo"), Lines{">il cielo \xE8 blu "}) << "the 100th word";
  EXPECT_EQ(chat.say(words + "x cielo"), Lines{}) << "the 101st word";
  EXPECT_EQ(chat.say(words + "x cielo?"), Lines{">non lo so..."});
  EXPECT_EQ(chat.engine.state().wordcount, 100u);
  chat.say(words + "\xE8 il mare \xE8 verde");
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge],
            "il cielo \xE8 blu . \r\n" + words + "\xE8 il mare \xE8 verde  . \r\n")
      << "learned once, at the 100th word";
}

TEST(AnalysisTest, ShortLinesBringARebukeEveryFourth) {
  Chat chat;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chat.say(i == 1 ? "" : "x"), Lines{});
  EXPECT_EQ(chat.say("x"), (Lines{">sei monosillabico???...smettila di scrivere cretinate ..."}));
  EXPECT_EQ(chat.engine.state().mood, 29);
  EXPECT_EQ(chat.engine.state().shortcount, 0);
  EXPECT_EQ(chat.say("frase lunga"), Lines{});
  chat.say("io sono Marco");
  for (int i = 0; i < 3; ++i) chat.say("?");
  EXPECT_EQ(chat.say("k").front(),
            ">sei monosillabico???...smettila di scrivere cretinate Marco...");
  EXPECT_EQ(chat.engine.state().mood, 28);
}

TEST(AnalysisTest, AccessCodeUnlocksTheBotMenuAndIsMaskedInTheEcho) {
  Chat chat;
  chat.ui.transcript.clear();
  chat.engine.submit("52907418");
  EXPECT_EQ(chat.ui.transcript, "********\r\n>PASSWORD RICONOSCIUTA MENU' mIRC BOT ABILITATO\r\n>");
  EXPECT_TRUE(chat.ui.bot_menu_enabled);
  EXPECT_TRUE(chat.engine.bot_menu_enabled());

  Chat again;
  again.ui.transcript.clear();
  again.engine.submit("52907418?");  // checked as typed, so no retry follows
  EXPECT_EQ(again.ui.transcript,
            "*********\r\n>PASSWORD RICONOSCIUTA MENU' mIRC BOT ABILITATO\r\n>");
  EXPECT_TRUE(again.ui.bot_menu_enabled);
}

// Only a line typed alone is a candidate for the code: without its "?"s, the
// blanks and tabs at its ends and its final periods, it meets the rules. Such
// a line is masked in the echo, never learned, and checked once (a wrong one
// counts toward the pause); no other line is masked or checked, the
// first-person retry included.
TEST(AnalysisTest, OnlyALineTypedAloneIsMaskedAndChecked) {
  const struct {
    std::string line;
    std::string candidate;  // masked, never learned, checked once; "" for none
    bool unlocks;
  } cases[] = {
      {"52907418", "52907418", true},
      {"52907418?", "52907418", true},
      {"5290?7418", "52907418", true},
      {"?????52907418", "52907418", true},
      {"5290" + std::string(292, '?') + "7418", "52907418", true},  // 300 characters
      {"52907418 ", "52907418", true},
      {" 52907418", "52907418", true},
      {"\t52907418", "52907418", true},
      {"52907418\t", "52907418", true},
      {"52907418.", "52907418", true},
      {"52907418..", "52907418", true},
      {"52907418 .", "52907418", true},
      {"  52907418. ?", "52907418", true},
      {"52907419", "52907419", false},
      {"parola1234", "parola1234", false},
      {"parola1234?", "parola1234", false},
      {"5290741", "", false},
      {".52907418", "", false},
      {"5290 7418", "", false},
      {"5290\t7418", "", false},
      {"il 52907418", "", false},
      {"ciao 52907418?", "", false},  // the retry analyses the code alone, unchecked
      {"come va dddd4444?", "", false},
      {"52907418 sono", "", false},
      {std::string(292, 'x') + "52907418", "", false},  // a word of 300 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.line + "\"");
    const bool masked = !c.candidate.empty();
    std::string echo = masked ? std::string(c.line.size(), '*') : c.line;
    std::replace(echo.begin(), echo.end(), '\t', ' ');  // a control is a blank
    Chat chat;
    chat.engine.submit(c.line);
    EXPECT_EQ(chat.ui.transcript.rfind(echo + "\r\n>", 0), 0u) << chat.ui.transcript;
    EXPECT_EQ(chat.ui.bot_menu_enabled, c.unlocks);
    EXPECT_EQ(chat.env.checked,
              masked ? std::vector<std::string>{c.candidate} : std::vector<std::string>{});

    Chat learning;
    learning.engine.toggle_assimilation();
    learning.ui.transcript.clear();
    learning.engine.submit(c.line);
    EXPECT_EQ(learning.ui.transcript.rfind(echo + "\r\n>", 0), 0u) << learning.ui.transcript;
    EXPECT_EQ(learning.env.files[AppFile::kKnowledge].empty(), masked);
    EXPECT_EQ(learning.ui.errors.size(), masked ? 1u : 0u);
    EXPECT_TRUE(learning.env.checked.empty()) << "learning checks nothing";
  }
}

// While a pause runs, a candidate is told how long to wait, and is answered by
// that: no retry, no "non lo so...".
TEST(AnalysisTest, CandidateDuringAPauseIsToldToWait) {
  for (const long long seconds : {1LL, 7LL}) {
    Chat chat;
    chat.env.verdict = AccessVerdict{AccessVerdict::Kind::kPaused, seconds, {}};
    chat.engine.submit("52907418?");
    EXPECT_EQ(chat.ui.transcript, "*********\r\n>");
    ASSERT_EQ(chat.ui.errors.size(), 1u);
    EXPECT_EQ(chat.ui.errors.front(), "troppi tentativi: riprova fra " + std::to_string(seconds) +
                                          (seconds == 1 ? " secondo" : " secondi"));
    EXPECT_FALSE(chat.ui.bot_menu_enabled);
  }
}

// ---------------------------------------------------------------------------
// Learning

TEST(LearningTest, StatementIsAppendedAndReloaded) {
  Chat chat("il mare \xE8 blu . \r\nLuca ama la pizza . \r\n");
  EXPECT_EQ(chat.say("il cielo \xE8 grigio"), Lines{">s\xEC...ho capito"});
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge],
            "il mare \xE8 blu . \r\nLuca ama la pizza . \r\nil cielo \xE8 grigio  . \r\n");
  EXPECT_EQ(chat.engine.knowledge().linecount(), 3u);
  EXPECT_EQ(chat.say("grigio?"), Lines{"> il cielo \xE8 grigio  "});
}

TEST(LearningTest, LearnedLineIsTakenInWithoutReadingTheFileAgain) {
  Chat chat("il mare \xE8 blu . \r\n");
  EXPECT_EQ(chat.say("il cielo \xE8 grigio"), Lines{">s\xEC...ho capito"});
  EXPECT_EQ(chat.say("il sole \xE8 giallo"), Lines{">s\xEC...ho capito"});
  EXPECT_EQ(chat.env.reads, 1) << "only the start-up reads the file";
  EXPECT_EQ(chat.say("grigio?"), Lines{"> il cielo \xE8 grigio  "});
  EXPECT_EQ(chat.say("giallo?"), Lines{"> il sole \xE8 giallo  "});

  // An Env that cannot stamp files reads the file again after every statement.
  Chat unstamped;
  unstamped.env.stamps = false;
  unstamped.say("il cielo \xE8 grigio");
  EXPECT_EQ(unstamped.env.reads, 2);
}

// A line added by hand is read alone, after the held bytes are found
// unchanged; a file rewritten is read again whole.
TEST(LearningTest, FileChangedByHandIsReadAgain) {
  const std::string hand = "il gatto \xE8 nero . \r\n";
  enum class When {
    kBefore,         // before the line
    kWithTheRecord,  // by another writer, in the same moment as the learned record
    kDuringTheSay,   // while "sì...ho capito" is typed
  };
  const struct {
    const char* name;
    When when;
    bool replace;  // the whole file rewritten, else a line added at its end
    int reads;     // whole reads, the start-up's included
  } cases[] = {
      {"line added before", When::kBefore, false, 1},
      {"file rewritten before, same size", When::kBefore, true, 2},
      {"line added with the record", When::kWithTheRecord, false, 1},
      {"line added during the say", When::kDuringTheSay, false, 1},
  };
  for (const auto& c : cases) {
    Chat chat("il mare \xE8 blu . \r\n");
    std::string& file = chat.env.files[AppFile::kKnowledge];
    const auto change = [&] {
      if (c.replace) {
        file = hand.substr(0, file.size());  // the same size as before
      } else {
        file += hand;
      }
    };
    if (c.when == When::kDuringTheSay) {
      chat.ui.on_yield = [&] {
        if (chat.ui.transcript.find("capito") == std::string::npos) return;
        chat.ui.on_yield = nullptr;
        change();
      };
    } else if (c.when == When::kWithTheRecord) {
      chat.env.on_append = [&, changed = false](AppFile) mutable {
        if (!changed) change();
        changed = true;
      };
    } else {
      change();
    }
    chat.say("il cielo \xE8 grigio");
    EXPECT_EQ(chat.env.reads, c.reads) << c.name;
    EXPECT_EQ(chat.env.partial_reads, 1) << c.name;
    const char* said = c.replace ? ">il gatto \xE8 nero " : "> il gatto \xE8 nero ";
    EXPECT_EQ(chat.say("gatto?"), Lines{said}) << c.name;
  }
}

TEST(LearningTest, SearchBeforeTheVerbAndTwoVerbsLearnTwice) {
  Chat chat("il cielo \xE8 azzurro . ");
  EXPECT_EQ(chat.say("il cielo \xE8 blu e il mare \xE8 verde"),
            (Lines{">il cielo \xE8 azzurro ", ">s\xEC...ho capito", ">s\xEC...ho capito"}));
  const std::string learned = "il cielo \xE8 blu e il mare \xE8 verde  . \r\n";
  // The hand-written line had no line end: it got one before the first record.
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge],
            "il cielo \xE8 azzurro . \r\n" + learned + learned);
}

// A last line without its line end (a torn record, a line written by hand) is
// ended before the next record, and what is held then is what a reload of the
// file holds: the old line and each record on lines of their own.
TEST(LearningTest, RecordsAfterATailWithoutLineEndStandOnLinesOfTheirOwn) {
  const struct {
    const char* tail;
    const char* ended;  // the tail as the file holds it after the first record
  } cases[] = {
      {"il mare \xE8 bl", "il mare \xE8 bl\r\n"},
      {"il mare \xE8 blu . \r", "il mare \xE8 blu . \r\n"},
      {"il mare \xE8 blu . \n", "il mare \xE8 blu . \n"},
      {"il mare \xE8 blu . \r\n", "il mare \xE8 blu . \r\n"},
  };
  const std::string record = "il cielo \xE8 grigio  . \r\n";
  for (const auto& c : cases) {
    Chat chat(std::string("Luca ama la pizza . \r\n") + c.tail);
    chat.say("il cielo \xE8 grigio");
    chat.say("il cielo \xE8 grigio");
    const std::string& file = chat.env.files[AppFile::kKnowledge];
    EXPECT_EQ(file, "Luca ama la pizza . \r\n" + std::string(c.ended) + record + record) << c.tail;
    Knowledge reloaded;
    reloaded.load(file);
    ASSERT_EQ(chat.engine.knowledge().linecount(), reloaded.linecount()) << c.tail;
    for (std::size_t i = 0; i < reloaded.linecount(); ++i) {
      EXPECT_EQ(chat.engine.knowledge().line(i), reloaded.line(i)) << c.tail << " line " << i;
    }
  }
}

// Only a whole linking verb makes a statement: words that begin with one, or
// that one begins with, are none.
TEST(LearningTest, OnlyWholeLinkingVerbsLearn) {
  for (const char* verb : {"sono", "\xE8", "e'", "\xE9", "era", "erano", "fu", "furono"}) {
    Chat chat;
    const std::string line = std::string("il cielo ") + verb + " blu";
    EXPECT_EQ(chat.say(line), Lines{">s\xEC...ho capito"}) << line;
    EXPECT_EQ(chat.env.files[AppFile::kKnowledge], line + "  . \r\n");
  }
  for (const char* line :
       {"il tuono sonoro", "un mare furioso", "noi eravamo qui", "il fuoco arde", "\xE8ra nuova",
        "e'ss pure", "son qui", "e basta", "er blu", "fur blu", "Sono qui", "ERA blu"}) {
    Chat chat;
    chat.say(line);
    EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "") << line;
  }
}

TEST(LearningTest, AssimilationModeLearnsEveryLineAsTyped) {
  Chat chat;
  chat.engine.toggle_assimilation();
  EXPECT_EQ(chat.say("ciao sono Marco"), Lines{">s\xEC...ho capito"});
  EXPECT_EQ(chat.say("chi sei?"), Lines{">s\xEC...ho capito"});
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "ciao sono Marco . \r\nchi sei? . \r\n");
  EXPECT_EQ(chat.engine.state().username, "");
  chat.engine.toggle_assimilation();
  EXPECT_EQ(chat.ui.transcript_lines().back(), ">");
}

TEST(LearningTest, AccessCodeIsNeverLearned) {
  Chat chat;
  chat.engine.toggle_assimilation();
  chat.ui.transcript.clear();
  chat.engine.submit("52907418");
  EXPECT_EQ(chat.ui.transcript, "********\r\n>");
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "");
  EXPECT_EQ(chat.ui.errors.size(), 1u);
}

// The carried token is kept whole, however much longer than the knowledge it
// grows, and a fragment that it opens is said with all of it.
TEST(CarriedTokenTest, LongerThanTheKnowledgeIsSaidWhole) {
  const struct {
    const char* knowledge;
    Lines lines;  // the last one's replies are checked
    Lines replies;
  } cases[] = {
      // Without a period after the last blank the search for "chiamo" leaves
      // "chiami  chiamo  chichi", which opens the next first fragment.
      {"chi.chiami  chiamo  \r\n", {"chiamo chiamo"}, {">chiami  chiamo  chichichi"}},
      // No period: every search adds the whole knowledge to the token, until a
      // learned line brings one.
      {"Luca ", {"Luca", "Luca", "a \xE8 b", "Luca"}, {">Luca Luca Luca a \xE8 b  "}},
  };
  for (const auto& c : cases) {
    Chat chat(c.knowledge);
    Lines replies;
    for (const std::string& line : c.lines) replies = chat.say(line);
    EXPECT_EQ(replies, c.replies) << c.knowledge;
  }
}

TEST(IntroductionTest, NewKnownAndEarlierMatchedNames) {
  {
    Chat chat;
    EXPECT_EQ(chat.say("CIAO sono Marco"), Lines{">piacere di conoscerti Marco"});
    EXPECT_EQ(chat.env.files[AppFile::kNames], "Marco . \r\n");
    EXPECT_EQ(chat.engine.state().username, "Marco");
    EXPECT_TRUE(chat.engine.state().mayspeak);
  }
  {
    Chat chat("Luca ama la pizza . ");
    EXPECT_EQ(chat.say("io sono Luca"), Lines{">Luca ama la pizza "});
    EXPECT_EQ(chat.env.files.count(AppFile::kNames), 0u);
    EXPECT_EQ(chat.engine.state().username, "Luca");
  }
  {
    Chat chat("ciao a tutti . ");
    EXPECT_EQ(chat.say("ciao sono Marco"), Lines{">ciao a tutti "});
    EXPECT_EQ(chat.env.files.count(AppFile::kNames), 0u);
    EXPECT_EQ(chat.engine.state().username, "Marco");
  }
  {
    // A doubled blank after the verb gives an empty name, which matches the
    // first empty token.
    Chat chat("il mare \xE8 blu . \r\nLuca ama la pizza . ");
    EXPECT_EQ(chat.say("io sono  x"), Lines{"> Luca ama la pizza "});
  }
}

TEST(IntroductionTest, UnansweredQuestionEndingInAVerbLearnsIt) {
  Chat chat;
  EXPECT_EQ(chat.say("dove sono?"), (Lines{">s\xEC...ho capito", ">non lo so..."}));
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "sono  . \r\n");
}

// ---------------------------------------------------------------------------
// Start-up, window commands and timer

TEST(StartUpTest, GreetingByHour) {
  const struct {
    int hour;
    Lines greeting;
    int mood;
  } cases[] = {
      {0, {}, 30},
      {1, {}, 30},
      {2, {">che vuoi a quest'ora??? stavo dormendo!"}, 25},
      {8, {">che vuoi a quest'ora??? stavo dormendo!"}, 25},
      {9, {}, 30},
      {10, {">Buongiorno..."}, 30},
      {11, {">Buongiorno..."}, 30},
      {12, {}, 30},
      {20, {}, 30},
      {21, {">Buonasera..."}, 30},
      {22,
       {">Che fai ancora a casa a quest'ora??? io fossi in te andrei in discoteca..",
        ">invece di stare davanti al computer"},
       30},
      {23,
       {">Che fai ancora a casa a quest'ora??? io fossi in te andrei in discoteca..",
        ">invece di stare davanti al computer"},
       30},
  };
  for (const auto& c : cases) {
    FakeEnv env;
    RecordingUi ui;
    env.files[AppFile::kKnowledge] = "";
    env.clock = {c.hour, 30, 0};
    Engine engine(env, ui);
    ASSERT_TRUE(engine.start_up("/app").ok());
    Lines expected = {">caricamento database...", ">Ilvea connected"};
    expected.insert(expected.end(), c.greeting.begin(), c.greeting.end());
    expected.push_back(">");
    EXPECT_EQ(ui.transcript_lines(), expected) << c.hour;
    EXPECT_EQ(engine.state().mood, c.mood) << c.hour;
  }
}

TEST(StartUpTest, MissingKnowledgeFails) {
  FakeEnv env;
  RecordingUi ui;
  Engine engine(env, ui);
  const Status status = engine.start_up("/app");
  EXPECT_TRUE(status.is_not_found());
  EXPECT_EQ(ui.transcript, ">caricamento database...\r\n>");
  EXPECT_TRUE(engine.ended());
}

TEST(WindowTest, NewChatKeepsStateAndTheNextLineStartsAtTheTop) {
  Chat chat;
  chat.say("io sono Marco");
  chat.engine.toggle_voice();
  chat.engine.new_chat();
  EXPECT_EQ(chat.engine.transcript(), "");
  chat.engine.toggle_assimilation();
  EXPECT_EQ(chat.engine.transcript(),
            "tutto quello che sar\xE0 digitato verr\xE0 automaticamente assimilato nel "
            "database...please non scrivere cazzate...\r\n>");
  EXPECT_EQ(chat.engine.state().username, "Marco");
  EXPECT_TRUE(chat.engine.state().voice);
}

TEST(WindowTest, LogSavesTheWholeTranscriptEachTime) {
  Chat chat;
  chat.engine.new_chat();
  chat.engine.save_log();
  const std::string dashes(43, '-');
  EXPECT_EQ(chat.env.files[AppFile::kLog], dashes + "\r\n");
  chat.engine.save_log();
  EXPECT_EQ(chat.env.files[AppFile::kLog],
            dashes + "\r\n" + "file log salvato\r\n>" + dashes + "\r\n");
}

TEST(TimerTest, PromptsAndFarewellByMood) {
  const struct {
    int mood;
    const char* line;
    int mood_after;
    bool ends;
  } cases[] = {
      {50, "Marco ci sei?", 48, false},
      {49, "Marco che cosa stai facendo?", 47, false},
      {20, "Marco che cosa stai facendo?", 18, false},
      {19, "mi prendi per il culo? allora tanti saluti", 17, true},
  };
  for (const auto& c : cases) {
    Chat chat;
    chat.say("io sono Marco");
    chat.engine.mutable_state().mood = c.mood;
    chat.ui.transcript.clear();
    for (int i = 0; i < 30; ++i) chat.engine.tick();
    EXPECT_EQ(chat.ui.transcript, "") << "30 ticks are not enough";
    chat.engine.tick();
    EXPECT_EQ(chat.ui.transcript, std::string(c.line) + "\r\n>") << c.mood;
    EXPECT_EQ(chat.engine.state().mood, c.mood_after);
    EXPECT_EQ(chat.engine.ended(), c.ends);
    EXPECT_EQ(chat.ui.ended, c.ends);
    EXPECT_EQ(chat.ui.ended_after_farewell, c.ends);
    EXPECT_EQ(chat.engine.state().idle, c.ends ? 31 : 0);
  }
}

// After the farewell the front end keeps it in view a moment: what the user
// does meanwhile changes nothing, the commands that act at once included.
TEST(TimerTest, NothingActsAfterTheFarewell) {
  Chat chat;
  chat.engine.mutable_state().mood = 19;
  for (int i = 0; i < 31; ++i) chat.engine.tick();
  ASSERT_TRUE(chat.ui.ended_after_farewell);
  const std::string shown = chat.ui.transcript;
  chat.engine.new_chat();
  chat.engine.toggle_voice();
  chat.engine.toggle_assimilation();
  chat.engine.submit("il sole \xE8 giallo");
  chat.engine.tick();
  EXPECT_EQ(chat.ui.transcript, shown);
  EXPECT_FALSE(chat.engine.state().voice);
  EXPECT_FALSE(chat.engine.state().assimilating);
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge].find("sole"), std::string::npos);
}

TEST(TimerTest, SilentDaytimeRunEndsAtTheSeventhMinute) {
  Chat chat;
  Lines prompts;
  while (!chat.engine.ended()) {
    chat.ui.transcript.clear();
    chat.engine.tick();
    if (!chat.ui.transcript.empty()) prompts.push_back(chat.ui.transcript_lines().front());
  }
  EXPECT_EQ(prompts.size(), 7u);
  EXPECT_EQ(prompts.front(), " che cosa stai facendo?");
  EXPECT_EQ(prompts.back(), "mi prendi per il culo? allora tanti saluti");
  EXPECT_EQ(chat.engine.state().mood, 16);
}

TEST(TimerTest, ALineResetsTheIdleCount) {
  Chat chat;
  for (int i = 0; i < 30; ++i) chat.engine.tick();
  chat.say("ciao");
  for (int i = 0; i < 30; ++i) chat.engine.tick();
  EXPECT_EQ(chat.engine.state().idle, 30);
  EXPECT_EQ(chat.engine.state().mood, 30);
}

// ---------------------------------------------------------------------------
// Bot menu

TEST(BotTest, SwitchingAndCommands) {
  Chat chat;
  chat.ui.transcript.clear();
  chat.engine.bot_greet();
  EXPECT_EQ(chat.ui.transcript, "Modalit\xE0 mIRC Bot non attivata\r\n>");
  EXPECT_TRUE(chat.env.relayed.empty());

  chat.ui.transcript.clear();
  chat.engine.bot_on();
  chat.engine.bot_greet();
  chat.engine.bot_insult();
  chat.say("che fai?");
  chat.engine.bot_disconnect();
  chat.engine.bot_off();
  chat.engine.uscita("dopo");
  using R = FakeEnv::Relayed;
  EXPECT_EQ(chat.env.relayed, (std::vector<R>{
                                  {"Ilvea mIRC Bot Attivato", RelayKind::kSay},
                                  {"/me ti dice CIAO!!!", RelayKind::kCommand},
                                  {"/me ti dice...sei proprio un couglione!", RelayKind::kCommand},
                                  {"parlo con te", RelayKind::kSay},
                              }));
  EXPECT_EQ(chat.ui.messages, Lines{"ehm...non funge!"});
}

TEST(BotTest, FailedRelayTurnsBotModeOffAndGoesOn) {
  Chat chat;
  chat.faults.fail_relays = true;
  chat.engine.bot_on();
  EXPECT_FALSE(chat.ui.bot);
  EXPECT_EQ(chat.ui.errors, Lines{"Il client IRC non \xE8 raggiungibile: injected relay failure\n"
                                  "La modalit\xE0 mIRC Bot \xE8 stata disattivata."});
  EXPECT_EQ(chat.say("che fai?"), Lines{">parlo con te"});
  EXPECT_FALSE(chat.ui.ended);
}

// ---------------------------------------------------------------------------
// Failures

TEST(FailureTest, AVoiceThatCannotPlayIsReportedOnceAndTypingGoesOn) {
  Chat chat;
  chat.env.voice = Status::Unavailable("nessun dispositivo");
  chat.engine.toggle_voice();
  EXPECT_EQ(chat.say("che fai?"), Lines{">parlo con te"});
  EXPECT_EQ(chat.say("che fai?"), Lines{">parlo con te"});
  EXPECT_EQ(chat.ui.errors, Lines{"La voce non pu\xF2 parlare: nessun dispositivo"});
}

TEST(FailureTest, FailedAppendsConfirmNothingAndGoOn) {
  Chat chat("il mare \xE8 blu . ");
  chat.faults.fail_appends[AppFile::kKnowledge] = true;
  chat.faults.fail_appends[AppFile::kLog] = true;
  chat.faults.fail_appends[AppFile::kNames] = true;
  EXPECT_EQ(chat.say("il cielo \xE8 grigio"), Lines{});
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "il mare \xE8 blu . ");
  chat.engine.save_log();
  EXPECT_EQ(chat.say("ciao sono Marco"), Lines{">piacere di conoscerti Marco"});
  EXPECT_EQ(chat.ui.errors, (Lines{"Non ho potuto imparare la frase: injected append failure",
                                   "Il log non \xE8 stato salvato: injected append failure",
                                   "Il nome non \xE8 stato salvato: injected append failure"}));
  EXPECT_EQ(chat.env.files.count(AppFile::kLog), 0u);
  EXPECT_EQ(chat.say("mare?"), Lines{">il mare \xE8 blu "});
}

TEST(FailureTest, FailedReloadKeepsTheLearnedLine) {
  Chat chat("il mare \xE8 blu . ");
  chat.faults.fail_reads = true;
  EXPECT_EQ(chat.say("il cielo \xE8 grigio"), Lines{">s\xEC...ho capito"});
  EXPECT_EQ(chat.ui.errors, Lines{"Il database non \xE8 stato ricaricato: injected read failure"});
  EXPECT_EQ(chat.engine.knowledge().linecount(), 2u);
}

// ---------------------------------------------------------------------------
// The cost of the probes

// The indexed store, counting the searches made of it.
class CountingStore : public KnowledgeStore {
 public:
  std::size_t searches = 0;

  void load(std::string file_bytes) override { store_.load(std::move(file_bytes)); }
  void append(std::string_view file_bytes) override { store_.append(file_bytes); }
  void remove_line(std::size_t i) override { store_.remove_line(i); }
  void insert_line(std::size_t i, std::string_view text, bool open) override {
    store_.insert_line(i, text, open);
  }
  std::size_t linecount() const override { return store_.linecount(); }
  std::size_t size() const override { return store_.size(); }
  std::string_view line(std::size_t i) const override { return store_.line(i); }
  Match search(std::string_view word, bool with_fragment) override {
    ++searches;
    return store_.search(word, with_fragment);
  }
  std::string carried() const override { return store_.carried(); }
  void carry(std::string_view token) override { store_.carry(token); }
  bool settled() const override { return store_.settled(); }
  bool finds_nothing() const override { return store_.finds_nothing(); }
  void pass(std::size_t searches_passed) override { store_.pass(searches_passed); }

 private:
  Knowledge store_;
};

// Each yes/no probe searches the rest of its line. Once the carried token
// settles, or nothing can be found, the rest is known without searching again,
// so a line of n probes makes a few searches a word, not n * n / 2.
TEST(ProbeTest, ALineOfManyProbesSearchesEachWordAFewTimes) {
  const char* const files[] = {
      "il gatto \xE8 nero . \r\nLuca ama il mare . \r\n",  // settles
      "il gatto nero\r\nLuca ama il mare",                 // no period: finds nothing
      "gattonero.Lucaamailmare.",                          // no blank: finds nothing
      "Luca ama.il mare",                                  // blanks after the last period
      "",
  };
  constexpr std::size_t kProbes = 300;
  std::string line;
  for (std::size_t i = 0; i < kProbes; ++i) line += "conosci ";
  line += "gatto?";
  for (const char* file : files) {
    FakeEnv env;
    env.files[AppFile::kKnowledge] = file;
    RecordingUi ui;
    auto store = std::make_unique<CountingStore>();
    CountingStore& counted = *store;
    Engine engine(env, ui, std::move(store));
    ASSERT_TRUE(engine.start_up("/app").ok());
    counted.searches = 0;
    engine.submit(line);
    EXPECT_LE(counted.searches, 3 * (kProbes + 1)) << ::testing::PrintToString(file);
  }
}

// ---------------------------------------------------------------------------
// Events during an output

TEST(QueueTest, EventsDuringAnOutputRunAfterItInOrder) {
  Chat chat;
  bool fired = false;
  chat.ui.on_yield = [&] {
    if (fired) return;
    fired = true;
    chat.engine.submit("che fai?");
    chat.engine.toggle_assimilation();
    chat.engine.toggle_voice();  // at once
    EXPECT_TRUE(chat.engine.state().voice);
  };
  chat.ui.transcript.clear();
  chat.engine.submit("chi sei?");
  EXPECT_EQ(chat.ui.transcript_lines(),
            (Lines{"chi sei?", ">no", ">sono una ragazza ^_^ . ", ">che fai?", ">parlo con te",
                   ">tutto quello che sar\xE0 digitato verr\xE0 automaticamente assimilato nel "
                   "database...please non scrivere cazzate...",
                   ">"}));
}

TEST(QueueTest, TicksCountDuringAnOutputAndOnePromptWaits) {
  Chat chat;
  for (int i = 0; i < 30; ++i) chat.engine.tick();
  chat.ui.on_yield = [&] { chat.engine.tick(); };
  chat.ui.transcript.clear();
  chat.engine.bot_off();  // three ticks during its output
  chat.ui.on_yield = nullptr;
  EXPECT_EQ(chat.ui.transcript, "Ilvea mIRC Bot Disattivato\r\n> che cosa stai facendo?\r\n>");
  EXPECT_EQ(chat.engine.state().mood, 28);
}

TEST(QueueTest, QuitStopsTheOutputWhereItIs) {
  Chat chat("il mare \xE8 blu . ");
  int count = 0;
  chat.ui.on_yield = [&] {
    if (++count == 3) chat.engine.quit();
  };
  chat.ui.transcript.clear();
  chat.engine.submit("il cielo \xE8 grigio");
  EXPECT_EQ(chat.ui.transcript, "il ");
  EXPECT_TRUE(chat.ui.ended);
  EXPECT_FALSE(chat.ui.ended_after_farewell);  // at once, with no pause
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge], "il mare \xE8 blu . ");
  chat.engine.submit("ancora");
  EXPECT_EQ(chat.ui.transcript, "il ");
}

}  // namespace
}  // namespace ilvea
