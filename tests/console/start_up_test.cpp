// How both programs start: their command line, and where a copy placed
// anywhere keeps its data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console_run.h"

namespace ilvea::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kConsole = ILVEA_CONSOLE;

std::vector<fs::path> programs() {
  std::vector<fs::path> all = {kConsole};
#if defined(ILVEA_WINDOW)
  all.push_back(ILVEA_WINDOW);
#endif
  return all;
}

// The message with the program's name taken out, so both programs compare.
std::string without_name(std::string text, const std::string& name) {
  for (std::size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), "P");
  return text;
}

TEST(StartUpTest, BothProgramsRefuseTheSameBadUsage) {
  const std::vector<std::vector<std::string>> bad = {
      {"--clock", "+1:02:03"}, {"--clock", " 1:02:03"}, {"--clock=24:00:00"}, {"--dir"}, {"--boh"},
      {"una-cartella"},
  };
  for (const auto& arguments : bad) {
    std::string first;
    for (const fs::path& program : programs()) {
      SCOPED_TRACE(program.filename().string() + " " + arguments[0]);
      const ConsoleRun run = run_program(program, arguments, "", {"QT_QPA_PLATFORM=offscreen"});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      // The reason; the usage line after it names each program's own options.
      const std::string err =
          without_name(run.err.substr(0, run.err.find('\n')), program.filename().string());
      if (first.empty()) first = err;
      EXPECT_EQ(err, first);
    }
  }
}

TEST(StartUpTest, BothProgramsSayTheirVersion) {
  for (const fs::path& program : programs()) {
    const ConsoleRun run = run_program(program, {"--version"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, program.filename().string() + " " ILVEA_VERSION "\n");
  }
}

// A copy of the program and its letter sounds in a folder of its own, run by a
// user whose data folder is in `home`.
class CopiedProgramTest : public ::testing::Test {
 protected:
  CopiedProgramTest() {
    fs::create_directories(place());
    fs::copy_file(kConsole, program());
    fs::copy(kConsole.parent_path() / "Spkplz", place() / "Spkplz", fs::copy_options::recursive);
  }
  fs::path place() const { return root_.path() / "anywhere"; }
  fs::path program() const { return place() / "ilvea-console"; }
  fs::path data() const { return root_.path() / "home" / ".local" / "share" / "ilvea"; }
  ConsoleRun run(const std::string& input) const {
    return run_program(program(), {"--clock", "15:00:00"}, input,
                       {"HOME=" + (root_.path() / "home").string(), "XDG_DATA_HOME="});
  }
  TempFolder root_;
};

TEST_F(CopiedProgramTest, LearnsIntoThePerUserFolderAndSaysWhereOnce) {
  const ConsoleRun first = run("il cielo \xC3\xA8 blu\n");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err,
            "ilvea-console: Ilvea tiene i suoi dati nella cartella \"" + data().string() + "\".\n");
  // The notice is no part of the transcript.
  EXPECT_EQ(first.out,
            ">caricamento database...\n>Ilvea connected\n>il cielo \xC3\xA8 blu\n>s\xC3\xAC...ho "
            "capito\n>");

  const ConsoleRun second = run("cielo?\n");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_NE(second.out.find(">il cielo \xC3\xA8 blu  \n"), std::string::npos) << second.out;
  EXPECT_FALSE(fs::exists(place() / "replicante.txt"));
}

TEST_F(CopiedProgramTest, AFolderWithItsOwnKnowledgeIsAPortableCopy) {
  { std::ofstream(place() / "replicante.txt"); }
  const ConsoleRun run = this->run("il mare \xC3\xA8 blu\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(data()));
}

TEST_F(CopiedProgramTest, APerUserFolderThatCannotBeMadeEndsWithStatusOne) {
  { std::ofstream(root_.path() / "home") << "not a folder"; }
  const ConsoleRun run = this->run("ciao\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind(
                "ilvea-console: Ilvea non pu\xC3\xB2 partire: impossibile preparare la cartella "
                "dei dati \"" +
                    data().string() + "\": ",
                0),
            0u)
      << run.err;
}

}  // namespace
}  // namespace ilvea::testing
