// The start-up every front end shares: read the command line, open the
// application, start the chat; each step says what went wrong the same way.
#pragma once

#include <optional>
#include <string_view>

#include "app/command_line.h"
#include "platform/app_env.h"

namespace ilvea {

class Engine;

/// How a front end shows what the start-up has to say (UTF-8).
class StartupOutput {
 public:
  virtual ~StartupOutput() = default;
  /// The text of --help or --version.
  virtual void print(std::string_view text) = 0;
  /// What is wrong with the command line, with the usage (whole lines).
  virtual void usage_error(std::string_view text) = 0;
  /// Why the program cannot start.
  virtual void fail(std::string_view text) = 0;
  /// Something to tell the user once; the program goes on.
  virtual void notice(std::string_view text) = 0;
};

/// Reads the command line. Returns the status to end with when the program
/// ends here (help, version, bad usage), having said why through `output`.
std::optional<int> read_command_line(const Program& program, int argc, char** argv,
                                     StartupOutput& output, CommandLine* options);

/// Opens the application as the options say. Returns kExitCannotStart, having
/// said why through `output`, when it cannot be opened.
std::optional<int> open(const CommandLine& options, StartupOutput& output,
                        Application* application);

/// Runs the engine's start-up sequence. Returns kExitCannotStart, having said
/// why, when the knowledge cannot be loaded.
std::optional<int> start_chat(Engine& engine, const Application& application,
                              StartupOutput& output);

}  // namespace ilvea
