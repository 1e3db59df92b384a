/*
 * Checks how arguments become options, an early exit or an error, without starting either program.
 * The tables feed parse_clock and parse_command_line with accepted and refused input, and compare
 * the fields of the result: `exit` stays empty when the program should go on, and otherwise holds
 * the status to end with. Two Program constants stand for the console and the window, because the
 * names in the texts and one of the options depend on the program. The last test covers the
 * message shown when the chat cannot start.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace ilvea {
namespace {

// The last field, takes_set_access_code, decides whether --set-access-code is known: the console
// accepts it, while the window refuses it as an unknown option and leaves it out of its help.
constexpr Program kConsole = {"ilvea-console", "la chat nel terminale", true};
constexpr Program kWindow = {"ilvea", "la finestra della chat", false};

// The form is exactly HH:MM:SS. Blanks and signs are refused even where they would fill the two
// places, as in " 1:02:03" and "+1:02:03", which a lenient number reader would take. The highest
// values are 23, 59 and 59, so there is no leap second.
TEST(ParseClockTest, TakesOnlyTwoDigitFields) {
  const struct {
    const char* text;
    std::optional<TimeOfDay> time;
  } cases[] = {
      {"00:00:00", TimeOfDay{0, 0, 0}},
      {"23:59:59", TimeOfDay{23, 59, 59}},
      {"10:30:05", TimeOfDay{10, 30, 5}},
      {"24:00:00", std::nullopt},
      {"12:60:00", std::nullopt},
      {"12:00:60", std::nullopt},
      {" 1:02:03", std::nullopt},
      {"+1:02:03", std::nullopt},
      {"-1:02:03", std::nullopt},
      {"1:02:03", std::nullopt},
      {"01:02:03 ", std::nullopt},
      {"01-02-03", std::nullopt},
      {"", std::nullopt},
      {"aa:bb:cc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_clock(c.text), c.time) << '"' << c.text << '"';
}

// A value may follow as the next argument or after "=". Only the first "=" splits, so "--dir=/a=b"
// gives "/a=b", and a separate value is taken as it stands even when it looks like an option:
// "--dir --clock" names a folder called "--clock".
TEST(CommandLineTest, ReadsOptionsGnuStyle) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> dir;
    std::optional<TimeOfDay> clock;
    bool set_access_code;
  } cases[] = {
      {"nothing", {}, std::nullopt, std::nullopt, false},
      {"separate values", {"--dir", "/d", "--clock", "01:02:03"}, "/d", TimeOfDay{1, 2, 3}, false},
      {"joined values", {"--dir=/d", "--clock=01:02:03"}, "/d", TimeOfDay{1, 2, 3}, false},
      {"a value with =", {"--dir=/a=b"}, "/a=b", std::nullopt, false},
      {"a value that looks like an option", {"--dir", "--clock"}, "--clock", std::nullopt, false},
      {"UTF-8 folder",
       {"--dir",
        "/\xC5\x81\xC3\xB3"
        "d\xC5\xBA"},
       std::filesystem::path(u8"/Łódź"),
       std::nullopt,
       false},
      {"the last one counts", {"--dir", "/a", "--dir", "/b"}, "/b", std::nullopt, false},
      {"new access code", {"--set-access-code"}, std::nullopt, std::nullopt, true},
      {"end of options", {"--dir", "/d", "--"}, "/d", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse_command_line(kConsole, c.arguments);
    // An empty `exit` means that the program goes on with these options; the error text is printed
    // to explain a failure.
    EXPECT_EQ(parsed.exit, std::nullopt) << c.name << ": " << parsed.error;
    EXPECT_EQ(parsed.options.dir, c.dir) << c.name;
    EXPECT_EQ(parsed.options.clock, c.clock) << c.name;
    EXPECT_EQ(parsed.options.set_access_code, c.set_access_code) << c.name;
  }
}

TEST(CommandLineTest, RefusesBadUsageWithStatusTwo) {
  const struct {
    const Program& program;
    std::vector<std::string> arguments;
    const char* first_line;
  } cases[] = {
      {kConsole,
       {"--clock", "+1:02:03"},
       "ilvea-console: ora non valida per --clock: +1:02:03 (HH:MM:SS)"},
      {kWindow, {"--clock", " 1:02:03"}, "ilvea: ora non valida per --clock:  1:02:03 (HH:MM:SS)"},
      {kWindow, {"--clock=25:00:00"}, "ilvea: ora non valida per --clock: 25:00:00 (HH:MM:SS)"},
      {kConsole, {"--dir"}, "ilvea-console: manca il valore di --dir"},
      {kConsole, {"--dir="}, "ilvea-console: la cartella di --dir \xC3\xA8 vuota"},
      {kConsole, {"--boh"}, "ilvea-console: opzione sconosciuta: --boh"},
      {kConsole, {"--help=x"}, "ilvea-console: l'opzione --help non prende valori"},
      {kConsole, {"cartella"}, "ilvea-console: argomento non valido: cartella"},
      {kConsole, {"--", "--help"}, "ilvea-console: argomento non valido: --help"},
      {kConsole, {"-"}, "ilvea-console: argomento non valido: -"},
      {kWindow, {"--set-access-code"}, "ilvea: opzione sconosciuta: --set-access-code"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse_command_line(c.program, c.arguments);
    EXPECT_EQ(parsed.exit, kExitBadUsage) << c.first_line;
    // The error has more than one line, so only the part up to the first line feed is compared
    // here; the pointer to --help is looked for separately.
    EXPECT_EQ(parsed.error.substr(0, parsed.error.find('\n')), c.first_line);
    EXPECT_NE(parsed.error.find(std::string("Prova \"") + c.program.name + " --help\"."),
              std::string::npos)
        << parsed.error;
    // Bad usage leaves nothing for standard output, so a caller reading it gets no half answer.
    EXPECT_EQ(parsed.out, "");
  }
}

TEST(CommandLineTest, HelpAndVersionEndAtOnce) {
  for (const Program& program : {kConsole, kWindow}) {
    // --version wins as soon as it is read: the unknown --boh after it, an error on its own, is
    // not reported.
    const Parsed version = parse_command_line(program, {"--version", "--boh"});
    EXPECT_EQ(version.exit, kExitDone);
    EXPECT_EQ(version.out, std::string(program.name) + " " + std::string(program_version()) + "\n");
    const Parsed help = parse_command_line(program, {"--help"});
    EXPECT_EQ(help.exit, kExitDone);
    // rfind with position 0 can match only at the start, so this tests that the help begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind(std::string("uso: ") + program.name + " [--dir CARTELLA]", 0), 0u);
    EXPECT_EQ(help.out.find("--set-access-code") != std::string::npos,
              program.takes_set_access_code);
    EXPECT_EQ(help.error, "");
  }
}

// The sentence about the file that must exist, even if empty, is added for NotFound but not for
// IoError, where it would not help. The text is in Windows-1252, with "ò" as \xF2, unlike the
// errors of parse_command_line above, which are in UTF-8.
TEST(CannotStartMessageTest, SaysWhyAndWhatTheFileNeeds) {
  EXPECT_EQ(cannot_start_message(Status::NotFound("il file \"replicante.txt\" non esiste")),
            "Ilvea non pu\xF2 partire: il file \"replicante.txt\" non esiste. Il file deve "
            "esistere (anche vuoto).");
  EXPECT_EQ(cannot_start_message(Status::IoError("impossibile preparare la cartella")),
            "Ilvea non pu\xF2 partire: impossibile preparare la cartella.");
}

}  // namespace
}  // namespace ilvea
