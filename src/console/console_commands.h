// The lines of the terminal front end: a line that begins with "/" is a
// command of the window ("/nuova", "/salva", "/bot attiva", ...), "//" at its
// start sends a chat line that begins with one "/", any other line is a chat
// line.
#pragma once

#include <string>
#include <string_view>

namespace ilvea {

class Engine;
class KnowledgeCommands;

/// Where the commands show what is not part of the transcript.
class CommandOutput {
 public:
  virtual ~CommandOutput() = default;
  /// A message box of the window (Windows-1252): the help text, the version.
  virtual void show_message(std::string_view text) = 0;
  /// A line of the front end itself (UTF-8): a command not understood.
  virtual void notice(std::string_view text_utf8) = 0;
};

/// True iff a line of input goes to the engine as a chat line (no command).
bool is_chat_line(std::string_view line);

/// Runs one line of input (UTF-8). Returns true when it went to the engine as
/// a chat line. `knowledge` keeps the lists of the knowledge commands.
bool handle_line(Engine& engine, CommandOutput& output, KnowledgeCommands& knowledge,
                 std::string_view line);

}  // namespace ilvea
