// The command line that every front end takes, and the start-up they share.
//
//   PROGRAM [--dir FOLDER] [--clock HH:MM:SS] [--help] [--version]
//
// GNU style: "--dir=FOLDER" and "--dir FOLDER" are the same, "--" ends the
// options. The terminal front end adds "--set-access-code".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"

namespace ilvea {

/// The exit statuses of both programs.
enum ExitStatus : int {
  kExitDone = 0,
  kExitCannotStart = 1,
  kExitBadUsage = 2,
};

/// Which program reads the command line.
struct Program {
  const char* name;         // "ilvea", "ilvea-console"
  const char* description;  // one line, UTF-8
  bool takes_set_access_code = false;
};

struct CommandLine {
  std::optional<std::filesystem::path> dir;
  std::optional<TimeOfDay> clock;
  bool set_access_code = false;
};

/// What reading the command line gave: either options to run with, or the
/// text to print and the status to end with.
struct Parsed {
  CommandLine options;
  std::optional<int> exit;  // set when the program ends at once
  std::string out;          // for standard output (--help, --version), UTF-8
  std::string error;        // for standard error (bad usage), UTF-8
};

/// Reads the arguments (UTF-8, after the program's name).
Parsed parse_command_line(const Program& program, const std::vector<std::string>& arguments);

/// Reads "HH:MM:SS", two digits each (00:00:00 to 23:59:59); nothing else.
std::optional<TimeOfDay> parse_clock(std::string_view text);

/// The program's version, as --version prints it.
std::string_view program_version();

/// The one message for a program that cannot start (Windows-1252).
std::string cannot_start_message(const Status& status);

}  // namespace ilvea
