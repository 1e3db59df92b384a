// Whole sessions of ilvea-console with the shipped recordings, the voice
// captured by ALSA's file plugin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/text.h"
#include "platform/settings.h"
#include "platform/voice.h"
#include "sound_files.h"

namespace ilvea {
namespace {

using testing::Sound;
namespace fs = std::filesystem;

const fs::path kData = ILVEA_DATA;
const fs::path kRecordings = kData / "Spkplz";

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The default sound, as the voice plays it.
const Sound& default_sound() {
  static const Sound tone = [] {
    testing::TempFolder folder;
    const fs::path capture = folder.path() / "tone.wav";
    const Status played =
        make_voice(folder.path(), testing::voice_settings(testing::capture_device(capture)))
            ->speak(" ");
    EXPECT_TRUE(played.ok()) << played.message();
    return testing::read_sound(capture);
  }();
  return tone;
}

// What spelling `shown` (Windows-1252) sounds like: each character's recording,
// or the default sound where there is none.
Sound spelled(std::string_view shown, bool recordings = true) {
  Sound sound;
  for (const char c : shown) {
    const std::optional<fs::path> file = letter_sound_path(kRecordings, {&c, 1});
    sound += recordings && file && fs::exists(*file) ? testing::read_sound(*file) : default_sound();
  }
  return sound;
}

// The application folder of a session.
struct Session {
  std::string knowledge;   // replicante.txt, Windows-1252
  bool recordings = true;  // Spkplz is there
  std::string device;      // empty: the capturing device
};

struct Outcome {
  int status = -1;
  std::string out, err;
  std::optional<Sound> played;  // nothing when nothing was played
};

// Runs ilvea-console on `input` (UTF-8) in a new application folder.
Outcome run(std::string_view input, const Session& session = Session()) {
  testing::TempFolder app;
  const fs::path& dir = app.path();
  std::ofstream(dir / "replicante.txt", std::ios::binary) << session.knowledge;
  if (session.recordings) fs::copy(kRecordings, dir / "Spkplz", fs::copy_options::recursive);
  const fs::path capture = dir / "played.wav";
  EXPECT_TRUE(testing::voice_settings(session.device.empty() ? testing::capture_device(capture)
                                                             : session.device)
                  .save(Settings::file_in(dir))
                  .ok());
  std::ofstream(dir / "input.txt", std::ios::binary) << input;

  const std::string command = "'" ILVEA_CONSOLE "' --dir '" + dir.string() +
                              "' --clock 10:00:00 <'" + (dir / "input.txt").string() + "' >'" +
                              (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() +
                              "'";
  Outcome outcome;
  outcome.status = std::system(command.c_str());
  outcome.out = read_text(dir / "out.txt");
  outcome.err = read_text(dir / "err.txt");
  if (fs::exists(capture)) outcome.played = testing::read_sound(capture);
  return outcome;
}

TEST(RecordingsTest, EveryLetterDigitAndAccentedVowelHasAShortMonoRecording) {
  std::string characters = "0123456789\xC0\xC8\xC9\xCC\xCD\xD2\xD3\xD9\xDA";
  for (char c = 'A'; c <= 'Z'; ++c) characters += c;
  for (const char c : characters) {
    const std::optional<fs::path> file = letter_sound_path(kRecordings, {&c, 1});
    ASSERT_TRUE(file.has_value());
    SCOPED_TRACE(file->string());
    ASSERT_TRUE(fs::is_regular_file(*file));
    const Sound sound = testing::read_sound(*file);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_LE(sound.rate, 22050);
    EXPECT_GT(sound.samples.size(), sound.rate / 10);
    EXPECT_LT(sound.samples.size(), sound.rate);
  }
}

TEST(VoiceConsoleTest, SpellsOnlyAnsweredLinesWhileTheVoiceIsOn) {
  const struct {
    const char* name;
    const char* input;
    const char* knowledge;
    const char* spelled;  // the shown characters that play, upper case
  } cases[] = {
      {"fixed answer", "/parla\nche fai?\n", "", "PARLO CON TE"},
      {"echo after an answered line, then non lo so", "/parla\nche fai?\nboh?\n", "",
       "PARLO CON TEBOH?"},
      {"hidden text and accented letters", "/parla\ncaff\xC3\xA8?\n",
       "il caff\xE8 [nero] \xE8 buono . \r\n", "IL CAFF\xC8 ] \xC8 BUONO "},
      {"voice off", "che fai?\n", "", ""},
      {"voice switched on and off", "/parla\n/parla\nche fai?\n", "", ""},
      {"start-up lines, non lo so and the no of the probe", "/parla\nboh?\nsei bella?\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.knowledge = c.knowledge;
    const Outcome outcome = run(c.input, session);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    if (*c.spelled) {
      ASSERT_TRUE(outcome.played.has_value());
      EXPECT_EQ(*outcome.played, spelled(c.spelled));
    } else {
      EXPECT_EQ(outcome.played, std::nullopt);
    }
  }
}

TEST(VoiceConsoleTest, WithoutSpkplzInTheFolderTheProgramsOwnSoundsPlay) {
  Session session;
  session.recordings = false;
  const Outcome outcome = run("/parla\nche fai?\n", session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find(">parlo con te\n>"), std::string::npos) << outcome.out;
  ASSERT_TRUE(outcome.played.has_value());
  EXPECT_EQ(*outcome.played, spelled("PARLO CON TE"));
}

TEST(VoiceConsoleTest, WithoutADeviceTypesOnAndSaysSoOnce) {
  Session session;
  session.device = "ilvea_no_such_device";
  const Outcome outcome = run("/parla\nche fai?\nciao\n", session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find(">parlo con te\n>ciao\n>"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.err,
            "ilvea-console: La voce non pu\xC3\xB2 parlare: il dispositivo audio "
            "\"ilvea_no_such_device\" "
            "non si apre (No such file or directory): la voce resta muta\n");
}

}  // namespace
}  // namespace ilvea
