// Runs ilvea-console, or another program, as a child process with a given
// standard input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace ilvea::testing {

struct ConsoleRun {
  int status = -1;  // the exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

/// Runs the console program with `arguments`, feeding it `input`, and waits for
/// it to end. `environment` entries ("NAME=value") are added to the test's own.
ConsoleRun run_console(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment = {});

/// The same for the program at `path`.
ConsoleRun run_program(const std::filesystem::path& path, const std::vector<std::string>& arguments,
                       const std::string& input, const std::vector<std::string>& environment = {});

}  // namespace ilvea::testing
