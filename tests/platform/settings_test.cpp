#include "platform/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/access_code.h"
#include "platform/password_hash.h"
#include "temp_folder.h"

namespace ilvea {
namespace {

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
  EXPECT_EQ(settings.get("top"), "level");
  EXPECT_EQ(settings.get("bot.access_code"), "later") << "the last setting wins";
  EXPECT_EQ(settings.get("voice.device"), "file:FILE=/tmp/x.wav,FORMAT=wav");
  EXPECT_EQ(settings.get("voice.missing"), std::nullopt);
  EXPECT_EQ(settings.get("missing.device"), std::nullopt);
}

TEST(SettingsTest, SetKeepsEverythingElse) {
  Settings settings = Settings::parse("; mine\n[irc]\nlink = fifo\n\n[voice]\ndevice = null\n");
  settings.set("irc.fifo", "/run/x");
  settings.set("voice.device", "default");
  settings.set("bot.access_code", "h");
  EXPECT_EQ(settings.text(),
            "; mine\n[irc]\nlink = fifo\nfifo = /run/x\n\n[voice]\ndevice = default\n\n[bot]\n"
            "access_code = h\n");
  EXPECT_EQ(Settings::parse(settings.text()).get("irc.fifo"), "/run/x");
}

TEST(SettingsTest, MissingFileIsEmptyAndSaveWritesIt) {
  const testing::TempFolder temp;
  const auto file = temp.path() / "ilvea.ini";
  Settings settings;
  ASSERT_TRUE(Settings::load(file, &settings).ok());
  EXPECT_EQ(settings.text(), "");
  settings.set("voice.device", "null");
  ASSERT_TRUE(settings.save(file).ok());
  Settings again;
  ASSERT_TRUE(Settings::load(file, &again).ok());
  EXPECT_EQ(again.get("voice.device"), "null");
}

TEST(AccessCodeTest, DefaultCodeMatchesOnlyItself) {
  AccessCode code;
  EXPECT_TRUE(code.matches("52907418"));
  for (const char* other : {"52907419", "5290741", "52907418 ", "52907418?", "", " 52907418"}) {
    EXPECT_FALSE(code.matches(other)) << other;
  }
  EXPECT_TRUE(code.matches("52907418")) << "again";
}

TEST(AccessCodeTest, NewCodesFollowThePublishedRules) {
  const struct {
    std::string code;
    bool accepted;
  } cases[] = {
      {"52907418", true},    {"s\xE8gr\xE8to1", true},
      {"abcdefg1", true},    {std::string(128, '7'), true},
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
  const std::string stored = settings.get(AccessCode::kSettingName).value_or("");
  EXPECT_EQ(stored.find("nuovo"), std::string::npos);
  std::string problem;
  AccessCode code = AccessCode::from_settings(settings, &problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(code.matches("nuovo123"));
  EXPECT_FALSE(code.matches("52907418"));
  EXPECT_FALSE(AccessCode::store(folder, "no good 1").ok());
}

// Settings that are damaged, or that spell the code's names otherwise, may
// hold a code of the user's own: the public default must not unlock then.
TEST(AccessCodeTest, DamagedSettingsUnlockNothingAndSayWhy) {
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
    for (const char* candidate : {"52907418", "mio12345"}) {
      const bool opens = c.opens != nullptr && std::string(c.opens) == candidate;
      EXPECT_EQ(code.matches(candidate), opens) << candidate;
    }
    if (*c.told == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
    }
  }
}

TEST(AccessCodeTest, WrongCandidatesBringGrowingPauses) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  AccessCode code;
  code.set_clock([&] { return now; });
  for (int i = 0; i < AccessCode::kFreeTries; ++i) {
    EXPECT_FALSE(code.matches("sbagliato" + std::to_string(i)));
  }
  EXPECT_FALSE(code.matches("52907418")) << "checked during the first pause";
  now += std::chrono::seconds(1);
  EXPECT_TRUE(code.matches("52907418")) << "after the first pause";
  // The right code starts the count again.
  for (int i = 0; i < AccessCode::kFreeTries + 1; ++i) {
    EXPECT_FALSE(code.matches("errato00" + std::to_string(i)));
    if (i == AccessCode::kFreeTries - 1) now += std::chrono::seconds(1);
  }
  // Six wrong in a row: the pause is now 2 s.
  now += std::chrono::seconds(1);
  EXPECT_FALSE(code.matches("52907418"));
  now += std::chrono::seconds(1);
  EXPECT_TRUE(code.matches("52907418"));
  // Words that break the rules are never checked, and never count.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(code.matches("una parola" + std::to_string(i)));
  EXPECT_TRUE(code.matches("52907418"));
}

TEST(AccessCodeTest, SettingsSavedOwnerOnly) {
  const testing::TempFolder temp;
  const std::filesystem::path& folder = temp.path();
  // A link planted where the temporary file goes is replaced, not followed.
  const auto outside = folder / "outside";
  std::ofstream(outside) << "mine\n";
  std::error_code no_links;
  std::filesystem::create_symlink(outside, folder / "ilvea.ini.new", no_links);
  ASSERT_TRUE(AccessCode::store(folder, "nuovo123").ok());
  {
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine\n");
  }
#if !defined(_WIN32)
  EXPECT_EQ(std::filesystem::status(Settings::file_in(folder)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST(PasswordHashTest, MalformedStoredTextsMatchNothing) {
  const std::string good = hash_password("x").value();
  EXPECT_TRUE(verify_password("x", good));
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
