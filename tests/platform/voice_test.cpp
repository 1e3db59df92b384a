#include "platform/voice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/text.h"
#include "sound_files.h"

namespace ilvea {
namespace {

using testing::read_sound;
using testing::Sound;
using testing::test_sound;

namespace fs = std::filesystem;

TEST(LetterSoundPathTest, StaysInsideSpkplz) {
  const fs::path folder = "/app/folder/Spkplz";
  for (int byte = 0; byte < 256; ++byte) {
    const std::string sib(1, static_cast<char>(byte));
    const std::optional<fs::path> path = letter_sound_path(folder, sib);
    if (!path) continue;
    SCOPED_TRACE(byte);
    EXPECT_EQ(path->parent_path(), folder);
    EXPECT_EQ(path->filename().u8string().size(), cp1252_to_utf8(sib).size());
    EXPECT_NE(path->filename(), ".");
    EXPECT_NE(path->filename(), "..");
  }
}

TEST(LetterSoundPathTest, NamesOnlyCharactersThatCanStandInAFileName) {
  const struct {
    const char* name;
    std::string sib;
    const char* file;  // nullptr: the default sound
  } cases[] = {
      {"letter", "A", "A"},
      {"digit", "7", "7"},
      {"accented letter as UTF-8", "\xC8", "\xC3\x88"},
      {"euro sign", "\x80", "\xE2\x82\xAC"},
      {"closing bracket", "]", "]"},
      {"apostrophe", "'", "'"},
      {"blank", " ", nullptr},
      {"question mark", "?", nullptr},
      {"slash", "/", nullptr},
      {"backslash", "\\", nullptr},
      {"period", ".", nullptr},
      {"asterisk", "*", nullptr},
      {"colon", ":", nullptr},
      {"double quote", "\"", nullptr},
      {"less than", "<", nullptr},
      {"greater than", ">", nullptr},
      {"bar", "|", nullptr},
      {"NUL", std::string(1, '\0'), nullptr},
      {"line feed", "\n", nullptr},
      {"delete", "\x7F", nullptr},
      {"undefined in Windows-1252", "\x81", nullptr},
      {"empty text", "", nullptr},
      {"two characters", "AB", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<fs::path> path = letter_sound_path("/app/Spkplz", c.sib);
    if (c.file) {
      const std::string file = c.file;
      EXPECT_EQ(path, fs::path("/app/Spkplz") / fs::path(std::u8string(file.begin(), file.end())))
          << c.name;
    } else {
      EXPECT_EQ(path, std::nullopt) << c.name;
    }
  }
}

// An application folder with test sounds in Spkplz, and a voice whose device
// captures into a new file for every call of play().
class VoiceTest : public ::testing::Test {
 protected:
  VoiceTest() { fs::create_directory(spkplz()); }

  fs::path spkplz() const { return app_.path() / "Spkplz"; }
  Sound add_sound(const std::string& name, Sound sound) {
    testing::write_sound(spkplz() / name, sound);
    return sound;
  }

  // Speaks each text with a new voice, and returns what the device played.
  Sound play(const std::vector<std::string>& sibs) {
    const fs::path capture = app_.path() / ("played" + std::to_string(++plays_) + ".wav");
    {
      const auto voice =
          make_voice(spkplz(), testing::voice_settings(testing::capture_device(capture)));
      for (const std::string& sib : sibs) EXPECT_TRUE(voice->speak(sib).ok()) << sib;
    }
    if (!fs::exists(capture)) return {};
    return read_sound(capture);
  }

  testing::TempFolder app_;
  int plays_ = 0;
};

TEST_F(VoiceTest, PlaysEachLetterWholeInOrder) {
  Sound expected;
  for (const char* letter : {"C", "I", "A", "O"})
    expected += add_sound(letter, test_sound(letter[0]));
  EXPECT_EQ(play({"C", "I", "A", "O"}), expected);
}

TEST_F(VoiceTest, AccentedLetterPlaysItsUtf8File) {
  const Sound e_grave = add_sound("\xC3\x88", test_sound('e'));
  EXPECT_EQ(play({"\xC8"}), e_grave);
}

TEST_F(VoiceTest, DefaultSoundStandsInForEveryCharacterWithoutAPlayableFile) {
  const Sound tone = play({" "});
  EXPECT_EQ(tone.channels, 1);
  ASSERT_GT(tone.rate, 0);
  EXPECT_NEAR(static_cast<double>(tone.samples.size()) / tone.rate, 0.1, 0.02);
  EXPECT_GT(*std::max_element(tone.samples.begin(), tone.samples.end()), 1000);

  fs::create_directory(spkplz() / "D");
  std::ofstream(spkplz() / "X") << "not a sound at all";
  std::ofstream(spkplz() / "E");  // empty
  ASSERT_EQ(::mkfifo((spkplz() / "F").c_str(), 0600), 0);
  add_sound("?", test_sound('?'));  // never looked for: "?" names no file
  const struct {
    const char* name;
    std::string sib;
  } cases[] = {
      {"question mark", "?"}, {"slash", "/"},   {"backslash", "\\"}, {"period", "."},
      {"control", "\x01"},    {"no file", "Q"}, {"a folder", "D"},   {"undecodable", "X"},
      {"empty file", "E"},    {"a FIFO", "F"},
  };
  for (const auto& c : cases) EXPECT_EQ(play({c.sib}), tone) << c.name;
}

TEST_F(VoiceTest, MissingSpkplzPlaysTheDefaultSoundForEveryCharacter) {
  const Sound tone = play({" "});
  fs::remove_all(spkplz());
  Sound expected;
  for (int i = 0; i < 4; ++i) expected += tone;
  EXPECT_EQ(play({"C", "I", "A", "O"}), expected);
}

TEST_F(VoiceTest, SoundsOfOtherFormatsPlayInTheirOwnFormat) {
  // The capture file is named by format, since the device is set up anew for each.
  const fs::path capture = app_.path() / "played-%r-%c.wav";
  const Sound stereo = add_sound("S", test_sound('S', 22050, 2));
  const Sound mono = add_sound("M", test_sound('M'));
  {
    const auto voice =
        make_voice(spkplz(), testing::voice_settings(testing::capture_device(capture)));
    EXPECT_TRUE(voice->speak("S").ok());
    EXPECT_TRUE(voice->speak("M").ok());
  }
  EXPECT_EQ(read_sound(app_.path() / "played-22050-2.wav"), stereo);
  EXPECT_EQ(read_sound(app_.path() / "played-16000-1.wav"), mono);
}

}  // namespace
}  // namespace ilvea
