/*
 * Checks how settings text is parsed, edited and saved, and how the access code kept in it is set,
 * read back and checked. Text becomes a Settings object, AccessCode takes its stored hash from
 * there, and check() answers right, wrong or paused. Wrong candidates are counted in the settings
 * folder too, so objects opened on the same folder affect each other. Tests that write files use a
 * temporary folder, and the pause tests install a fake clock before the first check.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "platform/access_code.h"
#include "platform/password_hash.h"
#include "temp_folder.h"

namespace ilvea {
namespace {

// Wrong and paused both come back as false, so tests that care about the difference call check()
// themselves. The call is a real try and may add to the count of wrong candidates.
bool unlocks(AccessCode& code, std::string_view candidate) {
  return code.check(candidate).kind == AccessVerdict::Kind::kRight;
}

TEST(SettingsTest, ParsesSectionsCommentsAndOddLines) {
  const Settings settings = Settings::parse(
      "; a comment\r\n"
      "top = level\n"
      "[bot]\n"
      "  access_code =  abc=def  \n"
      "# another\n"
      "not a setting\n"
      "[voice]\n"
      "device=file:FILE=/tmp/x.wav,FORMAT=wav\n"
      "[bot]\n"
      "access_code = later\n");
  // A key above the first section header is looked up by its bare name, without a dot.
  EXPECT_EQ(settings.get("top"), "level");
  EXPECT_EQ(settings.get("bot.access_code"), "later") << "the last setting wins";
  // The value holds two more equals signs: only the first one on a line separates key from value.
  EXPECT_EQ(settings.get("voice.device"), "file:FILE=/tmp/x.wav,FORMAT=wav");
  // An absent key gives nullopt, which callers can tell from a key whose value is empty.
  EXPECT_EQ(settings.get("voice.missing"), std::nullopt);
  EXPECT_EQ(settings.get("missing.device"), std::nullopt);
}

TEST(SettingsTest, SetKeepsEverythingElse) {
  Settings settings = Settings::parse("; mine\n[irc]\nlink = fifo\n\n[voice]\ndevice = null\n");
  settings.set("irc.fifo", "/run/x");
  settings.set("voice.device", "default");
  settings.set("bot.access_code", "h");
  // Three kinds of change show here: irc.fifo joins its section before the blank line,
  // voice.device is replaced where it stood, and the new section bot goes to the end after a blank
  // line.
  EXPECT_EQ(settings.text(),
            "; mine\n[irc]\nlink = fifo\nfifo = /run/x\n\n[voice]\ndevice = default\n\n[bot]\n"
            "access_code = h\n");
  EXPECT_EQ(Settings::parse(settings.text()).get("irc.fifo"), "/run/x");
}

TEST(SettingsTest, MissingFileIsEmptyAndSaveWritesIt) {
  const testing::TempFolder temp;
  const auto file = temp.path() / "ilvea.ini";
  Settings settings;
  // A file that does not exist loads as success, so a first start needs no special case.
  ASSERT_TRUE(Settings::load(file, &settings).ok());
  EXPECT_EQ(settings.text(), "");
  settings.set("voice.device", "null");
  ASSERT_TRUE(settings.save(file).ok());
  // A fresh object, so the value can only have come from the file.
  Settings again;
  ASSERT_TRUE(Settings::load(file, &again).ok());
  EXPECT_EQ(again.get("voice.device"), "null");
}

TEST(AccessCodeTest, DefaultCodeMatchesOnlyItself) {
  AccessCode code;
  EXPECT_TRUE(unlocks(code, "52907418"));
  for (const char* other : {"52907419", "5290741", "52907418 ", "52907418?", "", " 52907418"}) {
    EXPECT_FALSE(unlocks(code, other)) << other;
  }
  // The wrong tries above must not have started a pause: at most two of them obey the rules for
  // codes, and those that break the rules are not counted.
  EXPECT_TRUE(unlocks(code, "52907418")) << "again";
}

TEST(AccessCodeTest, NewCodesFollowThePublishedRules) {
  // The rows sit at the edges of the rules: 128 characters pass and 129 do not, 0 and 9 both count
  // as digits, and letters alone are refused while digits alone pass. Accented letters are single
  // bytes, such as E8.
  const struct {
    std::string code;
    bool accepted;
  } cases[] = {
      {"52907418", true},    {"s\xE8gr\xE8to1", true},
      {"abcdefg1", true},    {std::string(128, '7'), true},
      {"abcdefg0", true},    {"abcdefg9", true},
      {"", false},           {"abc1", false},
      {"abcdefgh", false},   {"due parole1", false},
      {"con.punto1", false}, {"perch\xE9?1234", false},
      {"a\tb12345", false},  {std::string(129, '7'), false},
  };
  for (const auto& c : cases) {
    const Status checked = AccessCode::check_new_code(c.code);
    EXPECT_EQ(checked.ok(), c.accepted) << c.code;
    if (!c.accepted) {
      EXPECT_EQ(checked.code(), Status::Code::kInvalidArgument) << c.code;
    }
  }
}

TEST(AccessCodeTest, StoredHashIsSaltedAndReadBack) {
  const testing::TempFolder temp;
  const std::filesystem::path& folder = temp.path();
  ASSERT_TRUE(AccessCode::store(folder, "nuovo123").ok());
  Settings settings;
  ASSERT_TRUE(Settings::load(Settings::file_in(folder), &settings).ok());
  // If the setting were missing, the empty text would pass the next check, but the default code
  // would then be in force and the unlock checks below would fail.
  const std::string stored = settings.get(AccessCode::kSettingName).value_or("");
  EXPECT_EQ(stored.find("nuovo"), std::string::npos);
  std::string problem;
  AccessCode code = AccessCode::from_settings(settings, &problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(unlocks(code, "nuovo123"));
  EXPECT_FALSE(unlocks(code, "52907418"));
  EXPECT_FALSE(AccessCode::store(folder, "no good 1").ok());
}

// Settings that are damaged, or that spell the code's names otherwise, may
// hold a code of the user's own: the public default must not unlock then.
TEST(AccessCodeTest, DamagedSettingsUnlockNothingAndSayWhy) {
  // One hash serves all the rows, since making one is slow on purpose.
  const std::string hash = hash_password("mio12345").value();
  const struct {
    const char* name;
    std::string file;
    const char* opens;  // the code that unlocks, or nullptr for none
    const char* told;   // a piece of what the user is told, or "" for nothing
  } cases[] = {
      {"no file", "", "52907418", ""},
      {"no code in good settings", "; mie\n[voice]\ndevice = null\n", "52907418", ""},
      {"the user's code", "[bot]\naccess_code = " + hash + "\n", "mio12345", ""},
      {"random bytes", "\x13\x9a\x01[bot]\xff\x00\naccess_code = " + hash, nullptr, "riga 1"},
      {"a line that is no setting", "[bot]\naccess_code = " + hash + "\nbooh\n", nullptr, "riga 3"},
      {"a header left open", "[bot\naccess_code = " + hash + "\n", nullptr, "riga 1"},
      {"the section in capitals", "[Bot]\naccess_code = " + hash + "\n", nullptr, "\"[Bot]\""},
      {"the key in capitals", "[bot]\nAccess_Code = " + hash + "\n", nullptr, "Access_Code"},
      {"the key in another section", "[irc]\naccess_code = " + hash + "\n", nullptr, "[irc]"},
      {"a value that is no hash", "[bot]\naccess_code = mio12345\n", nullptr, "hash"},
      {"an empty value", "[bot]\naccess_code =\n", nullptr, "hash"},
      {"a cut hash", "[bot]\naccess_code = " + hash.substr(0, 40) + "\n", nullptr, "hash"},
      {"the older form",
       std::string("[bot]\naccess_code = pbkdf2-sha256$25000$rF3gQxU63fXL/"
                   "9VUMNDCDA==$bK3BCHp28iEtB1CrP1nAlzZf585RRxyUK5iFeVKxc1E=\n"),
       "52907418", "--set-access-code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    AccessCode code = AccessCode::from_settings(Settings::parse(c.file), &problem);
    // Two tries stay below the free ones, so a refusal here comes from the settings and not from a
    // pause.
    for (const char* candidate : {"52907418", "mio12345"}) {
      // The null test has to come first: building a std::string from a null pointer is undefined.
      const bool opens = c.opens != nullptr && std::string(c.opens) == candidate;
      EXPECT_EQ(unlocks(code, candidate), opens) << candidate;
    }
    // An empty piece needs its own branch, because find("") succeeds in any text and would hide an
    // unwanted message.
    if (*c.told == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      // A message does not imply a locked program: the older form still opens with its code and
      // yet asks for a new one.
      EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
    }
  }
}

// The pauses after wrong candidates, in one run and with a restart before
// every candidate: a restart gains a guesser nothing.
TEST(AccessCodeTest, WrongCandidatesBringGrowingPausesAcrossRestarts) {
  using Kind = AccessVerdict::Kind;
  for (const bool restarts : {false, true}) {
    SCOPED_TRACE(restarts ? "a restart before every candidate" : "one run");
    const testing::TempFolder temp;
    // Time moves only where the test changes this variable. It is declared before the code object
    // because the clock lambda refers to it.
    auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(500'000);
    std::optional<AccessCode> code;
    const auto check = [&](std::string_view candidate) {
      if (!code || restarts) {
        std::string problem;
        code.emplace(AccessCode::open(temp.path(), &problem));
        EXPECT_EQ(problem, "");
        // Each newly opened object needs the fake clock again, as a restart drops the one set
        // before.
        code->set_clock([&] { return now; });
      }
      return code->check(candidate);
    };
    const auto expect = [&](std::string_view candidate, Kind kind, long long wait) {
      const AccessVerdict verdict = check(candidate);
      EXPECT_EQ(verdict.kind, kind) << candidate;
      EXPECT_EQ(verdict.wait_seconds, wait) << candidate;
    };
    for (int i = 0; i < AccessCode::kFreeTries; ++i) {
      // The candidates differ because a repeat in the same run is not counted. Even the last free
      // try is answered as wrong with no wait; the pause shows at the next check.
      expect("sbagliato" + std::to_string(i), Kind::kWrong, 0);
    }
    expect("52907418", Kind::kPaused, 1);  // the sixth: not checked during the first pause
    now += std::chrono::milliseconds(999);
    // One millisecond is left, and the wait is rounded up to a whole second, so a paused verdict
    // does not report 0.
    expect("52907418", Kind::kPaused, 1);
    now += std::chrono::milliseconds(1);
    // At exactly 1000 ms the pause is over.
    expect("52907418", Kind::kRight, 0);
    // The right code starts the count again.
    for (int i = 0; i < AccessCode::kFreeTries; ++i) {
      expect("errato00" + std::to_string(i), Kind::kWrong, 0);
    }
    now += std::chrono::seconds(1);
    expect("errato005", Kind::kWrong, 0);  // six wrong in a row: the pause is now 2 s
    now += std::chrono::seconds(1);
    // One of the two seconds has passed, so one remains.
    expect("52907418", Kind::kPaused, 1);
    now += std::chrono::seconds(1);
    expect("52907418", Kind::kRight, 0);
    // A clock set back an hour starts the pause from now, not an hour later.
    for (int i = 0; i < AccessCode::kFreeTries; ++i) {
      expect("ancora00" + std::to_string(i), Kind::kWrong, 0);
    }
    // The last wrong try now lies an hour ahead of the clock. Counting from it would give a wait
    // of about 3601 s instead of the 1 s expected below.
    now -= std::chrono::hours(1);
    expect("52907418", Kind::kPaused, 1);
    now += std::chrono::seconds(1);
    expect("52907418", Kind::kRight, 0);
    // Words that break the rules are never checked, and never count.
    for (int i = 0; i < 100; ++i) expect("una parola" + std::to_string(i), Kind::kWrong, 0);
    expect("52907418", Kind::kRight, 0);
  }
}

// A wrong candidate again in one run is not counted again, also with others
// in between; after a restart it is, since nothing of it is kept.
TEST(AccessCodeTest, RepeatedWrongCandidateCountsOnceARun) {
  const testing::TempFolder temp;
  // The clock stands still throughout, so a pause that begins cannot run out before the last
  // check.
  const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(500'000);
  std::string problem;
  AccessCode code = AccessCode::open(temp.path(), &problem);
  code.set_clock([&] { return now; });
  // Four in turn, five times over: four counted, fewer than the free tries.
  for (int i = 0; i < 20; ++i) {
    // The number runs 1, 2, 3, 4, 1 and so on, so each repeat has three other words in between.
    EXPECT_EQ(code.check("sbagliato" + std::to_string(1 + i % 4)).kind,
              AccessVerdict::Kind::kWrong);
  }
  // The right code also clears the count, so the restarts below begin from zero.
  EXPECT_TRUE(unlocks(code, "52907418"));
  for (int i = 0; i < AccessCode::kFreeTries; ++i) {
    // A new object does not remember the word, so the same candidate adds one to the stored count
    // in each round.
    AccessCode restarted = AccessCode::open(temp.path(), &problem);
    restarted.set_clock([&] { return now; });
    EXPECT_EQ(restarted.check("sbagliato1").kind, AccessVerdict::Kind::kWrong);
  }
  // This object saw none of those tries, yet it must pause: check() has to take account of what
  // other objects stored in the folder, not just its own memory.
  EXPECT_EQ(code.check("52907418").kind, AccessVerdict::Kind::kPaused);
}

TEST(AccessCodeTest, SettingsSavedOwnerOnly) {
  const testing::TempFolder temp;
  const std::filesystem::path& folder = temp.path();
  // A link planted where the temporary file goes is replaced, not followed.
  const auto outside = folder / "outside";
  std::ofstream(outside) << "mine\n";
  // Where links may not be created, the error is swallowed and the rest of the test still runs.
  std::error_code no_links;
  std::filesystem::create_symlink(outside, folder / "ilvea.ini.new", no_links);
  ASSERT_TRUE(AccessCode::store(folder, "nuovo123").ok());
  {
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine\n");
  }
#if !defined(_WIN32)
  // The comparison is exact: read and write for the owner, and no bit for group or others.
  EXPECT_EQ(std::filesystem::status(Settings::file_in(folder)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST(PasswordHashTest, MalformedStoredTextsMatchNothing) {
  // A code this short would be refused by AccessCode, but hash_password does not apply those
  // rules.
  const std::string good = hash_password("x").value();
  EXPECT_TRUE(verify_password("x", good));
  // Besides plain junk, the list has a good hash with an extra separator, one cut by four
  // characters, and iteration counts of zero and 99999999999, which is more than 32 bits hold.
  // Each must simply fail to match, without throwing.
  for (const std::string& bad :
       {std::string(), std::string("x"), std::string("pbkdf2-sha256$$$"),
        std::string("md5$1$AAAA$AAAA"), good + "$", good.substr(0, good.size() - 4),
        std::string("pbkdf2-sha256$0$AAAA$") + good.substr(good.rfind('$') + 1),
        std::string("pbkdf2-sha256$99999999999$AAAA$") + good.substr(good.rfind('$') + 1),
        std::string("pbkdf2-sha256$10$!!!!$AAAA")}) {
    EXPECT_FALSE(verify_password("x", bad)) << bad;
  }
}

}  // namespace
}  // namespace ilvea
