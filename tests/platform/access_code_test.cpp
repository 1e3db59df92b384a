#include "platform/access_code.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings.h"
#include "temp_folder.h"

namespace ilvea {
namespace {

namespace fs = std::filesystem;
using Kind = AccessVerdict::Kind;

constexpr char kCode[] = "Segreto2024x";
// kCode hashed with one iteration, so that many thousand checks stay cheap.
constexpr char kCheapHash[] =
    "$pbkdf2-sha256$i=1$c2FsdHNhbHRzYWx0c2FsdA$RZ1ML1JmtOk7xCt19WD3HzKyfPfmHPwIq+sKCYsWV0w";
const auto kNow = std::chrono::system_clock::time_point{} + std::chrono::hours(500'000);

void write_file(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The folder's code as a new run opens it, with the clock stopped.
AccessCode open_code(const fs::path& folder, std::string* problem) {
  AccessCode code = AccessCode::open(folder, problem);
  code.set_clock([] { return kNow; });
  return code;
}

// A folder where a code of the user's own has been stored.
struct StoredFolder {
  StoredFolder() {
    EXPECT_TRUE(AccessCode::store(temp.path(), kCode).ok());
    settings = "; le mie impostazioni\n[voice]\ndevice = null\n\n[bot]\naccess_code = " +
               std::string(kCheapHash) + "\n";
    write_file(ini(), settings);
    guard = read_file(AccessCode::guard_file_in(temp.path()));
  }
  fs::path ini() const { return Settings::file_in(temp.path()); }
  // Puts the guard file back as the store left it: no wrong candidate yet.
  void reset_count() const { write_file(AccessCode::guard_file_in(temp.path()), guard); }

  testing::TempFolder temp;
  std::string settings;
  std::string guard;
};

// Every single-byte change, deletion and cut of a settings file that holds a
// code of the user's own, and links in its place: none unlocks with the public
// default or a near miss, only ever with the stored code.
TEST(AccessCodeDamageTest, NoDamagedSettingsUnlockWithAnythingButTheStoredCode) {
  const StoredFolder folder;
  std::vector<std::pair<std::string, std::string>> damaged;  // what was done, the file's text
  const std::string& text = folder.settings;
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      if (static_cast<char>(byte) == text[at]) continue;
      std::string changed = text;
      changed[at] = static_cast<char>(byte);
      damaged.emplace_back("byte " + std::to_string(at) + " = " + std::to_string(byte), changed);
    }
    damaged.emplace_back("byte " + std::to_string(at) + " deleted",
                         text.substr(0, at) + text.substr(at + 1));
    damaged.emplace_back("cut to " + std::to_string(at) + " bytes", text.substr(0, at));
  }
  int unlocked = 0;
  int locked_with_a_reason = 0;
  for (const auto& [what, changed] : damaged) {
    SCOPED_TRACE(what);
    std::string problem;
    // Every variant is read as the file is; the cut ones are written and
    // opened too, as a cut file is met.
    const bool cut = what.starts_with("cut");
    AccessCode code = AccessCode::from_settings(Settings::parse(changed), &problem, true);
    if (cut) {
      write_file(folder.ini(), changed);
      folder.reset_count();
      code = open_code(folder.temp.path(), &problem);
    }
    for (const char* other : {AccessCode::kDefaultCode, "Segreto2024y"}) {
      ASSERT_NE(code.check(other).kind, Kind::kRight) << other;
    }
    if (code.check(kCode).kind == Kind::kRight) {
      ++unlocked;
    } else if (!problem.empty()) {
      ++locked_with_a_reason;
    }
  }
  // Changes in the comment or the voice's value still unlock with the code;
  // most others lock and say why.
  EXPECT_GT(unlocked, 0);
  EXPECT_GT(locked_with_a_reason, static_cast<int>(damaged.size()) / 2);
}

// The settings file missing, unreadable or a link: the folder had a code, so
// nothing unlocks, and the user is told why.
TEST(AccessCodeDamageTest, SettingsGoneOrALinkLockAndSayWhy) {
  // Each damage says whether it could be made here (Wine makes no links).
  const struct {
    const char* name;
    bool (*damage)(const fs::path& ini);
  } cases[] = {
      {"removed", [](const fs::path& ini) { return fs::remove(ini); }},
      {"emptied",
       [](const fs::path& ini) {
         write_file(ini, "");
         return true;
       }},
      {"key misspelled",
       [](const fs::path& ini) {
         write_file(ini, "[bot]\napcess_code = x\naccesscode = y\n");
         return true;
       }},
      {"a dangling link",
       [](const fs::path& ini) {
         std::error_code no_links;
         fs::remove(ini);
         fs::create_symlink(ini.parent_path() / "nowhere", ini, no_links);
         return !no_links;
       }},
      {"a link to settings without the key",
       [](const fs::path& ini) {
         std::error_code no_links;
         fs::remove(ini);
         write_file(ini.parent_path() / "other.ini", "[voice]\ndevice = null\n");
         fs::create_symlink(ini.parent_path() / "other.ini", ini, no_links);
         return !no_links;
       }},
      {"a folder",
       [](const fs::path& ini) {
         fs::remove(ini);
         return fs::create_directory(ini);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredFolder folder;
    if (!c.damage(folder.ini())) continue;
    std::string problem;
    AccessCode code = open_code(folder.temp.path(), &problem);
    EXPECT_NE(problem.find("nessun codice sblocca il menu mIRCBot"), std::string::npos) << problem;
    for (const char* candidate : {AccessCode::kDefaultCode, kCode}) {
      EXPECT_EQ(code.check(candidate).kind, Kind::kLocked) << candidate;
    }
    // Storing a code again unlocks with it, and only with it.
    if (!fs::is_directory(folder.ini())) {
      ASSERT_TRUE(AccessCode::store(folder.temp.path(), "nuovo123").ok());
      AccessCode again = open_code(folder.temp.path(), &problem);
      EXPECT_EQ(problem, "");
      EXPECT_EQ(again.check(AccessCode::kDefaultCode).kind, Kind::kWrong);
      EXPECT_EQ(again.check("nuovo123").kind, Kind::kRight);
    }
  }
}

// A folder that never had a code of its own keeps the default; settings that
// hold a code written before the guard file was kept are guarded from then on.
TEST(AccessCodeDamageTest, OnlyAFolderThatNeverHadACodeUsesTheDefault) {
  const testing::TempFolder temp;
  std::string problem;
  EXPECT_EQ(open_code(temp.path(), &problem).check(AccessCode::kDefaultCode).kind, Kind::kRight);
  write_file(Settings::file_in(temp.path()), "[voice]\ndevice = null\n");
  EXPECT_EQ(open_code(temp.path(), &problem).check(AccessCode::kDefaultCode).kind, Kind::kRight);
  EXPECT_EQ(problem, "");

  fs::remove(AccessCode::guard_file_in(temp.path()));
  write_file(Settings::file_in(temp.path()), "[bot]\naccess_code = " + std::string(kCheapHash));
  EXPECT_EQ(open_code(temp.path(), &problem).check(kCode).kind, Kind::kRight);
  write_file(Settings::file_in(temp.path()), "[voice]\ndevice = null\n");
  EXPECT_EQ(open_code(temp.path(), &problem).check(AccessCode::kDefaultCode).kind, Kind::kLocked);
  EXPECT_NE(problem.find("--set-access-code"), std::string::npos) << problem;
}

// A guard file torn or edited is read as the safest count: a pause starts,
// and a lost mark of a stored code locks; one that cannot be used at all locks.
TEST(AccessCodeDamageTest, DamagedGuardFileNeverLetsAGuesserGainAnything) {
  const struct {
    const char* name;
    std::string guard;
    bool with_settings;  // the stored code is still in ilvea.ini
    Kind first;          // what the stored code gets at first
  } cases[] = {
      {"random bytes", "\x13\x9a\x01[bot]\xff", true, Kind::kPaused},
      {"a count that is no number", "[access]\nstored = 1\nwrong = tre\nlast_wrong = 0\n", true,
       Kind::kPaused},
      {"cut short", "[access]\nstored = 1\nwro", true, Kind::kPaused},
      {"far too long", std::string(10'000, ';'), true, Kind::kPaused},
      {"damaged, and the settings lost", "[access]\nstored = ", false, Kind::kLocked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredFolder folder;
    write_file(AccessCode::guard_file_in(folder.temp.path()), c.guard);
    if (!c.with_settings) fs::remove(folder.ini());
    std::string problem;
    AccessCode code = AccessCode::open(folder.temp.path(), &problem);  // on the real clock
    EXPECT_EQ(code.check(kCode).kind, c.first);
    // The safest count is written back, so the pause ends.
    if (c.first == Kind::kPaused) {
      AccessCode later = AccessCode::open(folder.temp.path(), &problem);
      later.set_clock([] { return std::chrono::system_clock::now() + std::chrono::seconds(2); });
      EXPECT_EQ(later.check(kCode).kind, Kind::kRight);
    }
  }
  for (const char* name : {"a link", "a folder"}) {
    SCOPED_TRACE(name);
    const StoredFolder folder;
    const fs::path guard = AccessCode::guard_file_in(folder.temp.path());
    fs::remove(guard);
    if (std::string(name) == "a link") {
      write_file(folder.temp.path() / "elsewhere", "");
      std::error_code no_links;
      fs::create_symlink(folder.temp.path() / "elsewhere", guard, no_links);
      if (no_links) continue;  // Wine makes no links
    } else {
      fs::create_directory(guard);
    }
    std::string problem;
    AccessCode code = open_code(folder.temp.path(), &problem);
    EXPECT_NE(problem.find(".ilvea_accesso"), std::string::npos) << problem;
    EXPECT_EQ(code.check(kCode).kind, Kind::kLocked);
    if (fs::is_symlink(guard)) {
      EXPECT_EQ(read_file(folder.temp.path() / "elsewhere"), "") << "never written through";
    }
  }
}

// After the free tries the pause doubles with each wrong candidate, from 1 s
// up to 1024 s, and stays there: each pause waited out to the millisecond on
// a stopped clock.
TEST(AccessCodeTest, PausesDoubleUpToTheLongest) {
  AccessCode code;  // the default code, counting in memory
  auto now = kNow;
  code.set_clock([&] { return now; });
  for (int i = 0; i < AccessCode::kFreeTries; ++i) {
    ASSERT_EQ(code.check("sbagliato" + std::to_string(i)).kind, Kind::kWrong);
  }
  // The pause in seconds after each wrong candidate past the free tries.
  const long long pauses[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 1024, 1024};
  for (std::size_t i = 0; i < std::size(pauses); ++i) {
    SCOPED_TRACE("wrong candidate " + std::to_string(AccessCode::kFreeTries + i));
    const AccessVerdict verdict = code.check(AccessCode::kDefaultCode);
    ASSERT_EQ(verdict.kind, Kind::kPaused);
    ASSERT_EQ(verdict.wait_seconds, pauses[i]);
    now += std::chrono::seconds(pauses[i]) - std::chrono::milliseconds(1);
    ASSERT_EQ(code.check(AccessCode::kDefaultCode).wait_seconds, 1) << "a millisecond early";
    now += std::chrono::milliseconds(1);
    ASSERT_EQ(code.check("errato" + std::to_string(1000 + i)).kind, Kind::kWrong);
  }
  now += std::chrono::seconds(1024);
  EXPECT_EQ(code.check(AccessCode::kDefaultCode).kind, Kind::kRight);
}

// Runs side by side share one count: two at once, two wrong candidates each,
// one more, and the next candidate of either waits.
TEST(AccessCodeTest, RunsSideBySideShareOneCount) {
  const StoredFolder folder;
  std::string problem;
  AccessCode first = open_code(folder.temp.path(), &problem);
  AccessCode second = open_code(folder.temp.path(), &problem);
  const auto guess = [](AccessCode* code, const char* prefix) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(code->check(prefix + std::to_string(i)).kind, Kind::kWrong);
    }
  };
  std::thread one(guess, &first, "primo000");
  std::thread two(guess, &second, "secondo0");
  one.join();
  two.join();
  EXPECT_EQ(first.check("primo999").kind, Kind::kWrong);
  const AccessVerdict verdict = second.check(kCode);
  EXPECT_EQ(verdict.kind, Kind::kPaused);
  EXPECT_EQ(verdict.wait_seconds, 1);
  EXPECT_EQ(first.check(kCode).kind, Kind::kPaused);
}

// Stores side by side, many times: each succeeds, and the settings hold one of
// the two codes, whole.
TEST(AccessCodeTest, StoresSideBySideEachStoreWhatTheyReport) {
  const testing::TempFolder temp;
  write_file(Settings::file_in(temp.path()), "; mie\n[voice]\ndevice = null\n");
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    Status first, second;
    std::thread one([&] { first = AccessCode::store(temp.path(), "primo1234"); });
    std::thread two([&] { second = AccessCode::store(temp.path(), "secondo1234"); });
    one.join();
    two.join();
    EXPECT_TRUE(first.ok()) << first.message();
    EXPECT_TRUE(second.ok()) << second.message();
    std::string problem;
    AccessCode code = open_code(temp.path(), &problem);
    EXPECT_EQ(problem, "");
    const int opened = (code.check("primo1234").kind == Kind::kRight) +
                       (code.check("secondo1234").kind == Kind::kRight);
    EXPECT_EQ(opened, 1);
    EXPECT_NE(read_file(Settings::file_in(temp.path())).find("device = null"), std::string::npos);
  }
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos)
        << "no temporary file is left";
  }
}

}  // namespace
}  // namespace ilvea
