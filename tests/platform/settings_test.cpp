#include "platform/settings.h"

#include <gtest/gtest.h>

#include "platform/access_code.h"
#include "platform/password_hash.h"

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
  const auto file = std::filesystem::temp_directory_path() / "ilvea-settings-test.ini";
  std::filesystem::remove(file);
  Settings settings;
  ASSERT_TRUE(Settings::load(file, &settings).ok());
  EXPECT_EQ(settings.text(), "");
  settings.set("voice.device", "null");
  ASSERT_TRUE(settings.save(file).ok());
  Settings again;
  ASSERT_TRUE(Settings::load(file, &again).ok());
  EXPECT_EQ(again.get("voice.device"), "null");
  std::filesystem::remove(file);
}

TEST(AccessCodeTest, DefaultHashIsTheDefaultCode) {
  AccessCode code(AccessCode::default_hash());
  EXPECT_TRUE(code.matches("52907418"));
  for (const char* other : {"52907419", "5290741", "52907418 ", "52907418?", "", " 52907418"}) {
    EXPECT_FALSE(code.matches(other)) << other;
  }
  EXPECT_TRUE(code.matches("52907418")) << "a remembered verdict";
}

TEST(AccessCodeTest, NewCodesAreOneWord) {
  const struct {
    const char* code;
    bool accepted;
  } cases[] = {{"abc", true},         {"s\xE8gr\xE8to!", true}, {"", false},
               {"due parole", false}, {"con.punto", false},     {"perch\xE9?", false},
               {"a\tb", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(AccessCode::check_new_code(c.code).empty(), c.accepted) << c.code;
  }
  EXPECT_FALSE(AccessCode::check_new_code(std::string(200, 'x')).empty());
}

TEST(AccessCodeTest, StoredHashIsSaltedAndReadBack) {
  const auto folder = std::filesystem::temp_directory_path() / "ilvea-access-code-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(AccessCode::store(folder, "nuovo").ok());
  Settings settings;
  ASSERT_TRUE(Settings::load(Settings::file_in(folder), &settings).ok());
  const std::string stored = settings.get(AccessCode::kSettingName).value_or("");
  EXPECT_EQ(stored.find("nuovo"), std::string::npos);
  EXPECT_NE(hash_password("nuovo"), hash_password("nuovo")) << "each hash has its own salt";
  AccessCode code = AccessCode::from_folder(folder);
  EXPECT_TRUE(code.matches("nuovo"));
  EXPECT_FALSE(code.matches("52907418"));
  EXPECT_FALSE(AccessCode::store(folder, "no good").ok());
  std::filesystem::remove_all(folder);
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
