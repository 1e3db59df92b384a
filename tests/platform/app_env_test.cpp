/*
 * Runs locate() against real directories and checks the Location it fills in: the data folder,
 * whether that folder was just created, and where the letter sounds are read from. The fixture's
 * path helpers only compute paths, so a place exists on disk only once a test makes it. Which
 * places exist, and which hold a replicante.txt, decides the outcome.
 */
#include "platform/app_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "temp_folder.h"

namespace ilvea {
namespace {

namespace fs = std::filesystem;

// A machine in a folder: an installed tree (bin, share/ilvea), a home with its
// data folder, and a folder chosen by hand.
class LocateTest : public ::testing::Test {
 protected:
  fs::path program() const { return root_.path() / "usr" / "bin"; }
  fs::path installed_sounds() const { return root_.path() / "usr" / "share" / "ilvea" / "Spkplz"; }
  fs::path per_user() const { return root_.path() / "home" / ".local" / "share" / "ilvea"; }
  fs::path chosen() const { return root_.path() / "chosen"; }

  void make(const fs::path& folder) const { fs::create_directories(folder); }
  void knowledge_in(const fs::path& folder) const {
    make(folder);
    std::ofstream(folder / "replicante.txt") << "il mare \xE8 blu . \r\n";
  }

  testing::TempFolder root_;
};

// The flags of each case become files and folders on disk, and the result is compared by position
// in the expected array.
TEST_F(LocateTest, FolderRules) {
  enum Where { kChosen, kProgram, kPerUser };
  const struct {
    const char* name;
    bool chosen, portable, per_user_present;
    Where folder;
    bool created;
  } cases[] = {
      {"--dir wins over a portable copy", true, true, true, kChosen, false},
      {"portable copy", false, true, true, kProgram, false},
      {"per-user folder created", false, false, false, kPerUser, true},
      {"per-user folder present", false, false, true, kPerUser, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, since a per-user folder created by one case would count as present
    // in the next.
    const testing::TempFolder machine;
    const fs::path program = machine.path() / "bin";
    const fs::path per_user = machine.path() / "data" / "ilvea";
    const fs::path chosen = machine.path() / "chosen";
    fs::create_directories(program);
    // An empty replicante.txt is enough to make the program's folder a portable copy.
    if (c.portable) std::ofstream(program / "replicante.txt") << "";
    if (c.per_user_present) {
      fs::create_directories(per_user);
      std::ofstream(per_user / "replicante.txt") << "mio . \r\n";
    }
    Places places{std::nullopt, program, per_user};
    // The chosen path is never created here, yet locate() must succeed and return it.
    if (c.chosen) places.chosen = chosen;
    Location location;
    ASSERT_TRUE(locate(places, &location).ok());
    // Indexed by Where, so the order must match the enum: kPerUser is 2, the third path.
    const fs::path expected[] = {chosen, program, per_user};
    EXPECT_EQ(location.folder, expected[c.folder]);
    EXPECT_EQ(location.created, c.created);
    if (c.folder == kPerUser) {
#if !defined(_WIN32)  // Windows keeps %APPDATA% private by its own access rights
      if (c.created) {
        EXPECT_EQ(fs::status(per_user).permissions() & fs::perms::all, fs::perms::owner_all);
      }
#endif
      std::ifstream in(per_user / "replicante.txt");
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      // A missing file also reads as "", so the created case only shows that no text was put
      // there; the other shows that existing knowledge is kept.
      EXPECT_EQ(text, c.created ? "" : "mio . \r\n");
    }
  }
}

TEST_F(LocateTest, PerUserFolderThatCannotBeMadeFailsNamingIt) {
  make(program());
  // A regular file in the path makes creating the folders below it fail whatever the user's
  // rights.
  std::ofstream(root_.path() / "home") << "a file where the home should be";
  Location location;
  const Status status = locate({std::nullopt, program(), per_user()}, &location);
  ASSERT_FALSE(status.ok());
  // rfind at position 0 tests for a prefix, leaving the system's own reason after the colon
  // unchecked.
  EXPECT_EQ(
      status.message().rfind(
          "impossibile preparare la cartella dei dati \"" + path_text(per_user()) + "\": ", 0),
      0u)
      << status.message();
}

// Folders are added from the lowest rank to the highest and none is removed, so each step proves
// that the new one beats those before it.
TEST_F(LocateTest, LetterSoundsComeFromTheFolderElseFromTheProgram) {
  knowledge_in(chosen());
  make(program());
  const Places places{chosen(), program(), per_user()};
  Location location;

  // None anywhere: the folder's own, which plays the default sound.
  ASSERT_TRUE(locate(places, &location).ok());
  EXPECT_EQ(location.sounds, chosen() / "Spkplz");

  make(installed_sounds());
  ASSERT_TRUE(locate(places, &location).ok());
  EXPECT_EQ(location.sounds, installed_sounds()) << "installed under ../share/ilvea";

  make(program() / "Spkplz");
  ASSERT_TRUE(locate(places, &location).ok());
  EXPECT_EQ(location.sounds, program() / "Spkplz") << "beside the program";

  make(chosen() / "Spkplz");
  ASSERT_TRUE(locate(places, &location).ok());
  EXPECT_EQ(location.sounds, chosen() / "Spkplz") << "the folder's own first";
}

}  // namespace
}  // namespace ilvea
