// The terminal front end's session: reads lines, runs the window's commands and
// lets the idle timer tick.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "console/console_ui.h"
#include "console/knowledge_commands.h"
#include "console/line_input.h"
#include "core/engine.h"

namespace ilvea {

class ConsoleSession {
 public:
  /// With `real_clock`, the timer ticks every 2000 ms; otherwise only /tick moves it.
  ConsoleSession(Engine& engine, ConsoleUi& ui, bool real_clock);

  /// Runs until the end of input, /esci, an interrupt or the farewell.
  void run(LineSource& input);
  /// Handles one line of input (UTF-8): a command, or a chat line to submit.
  /// Returns false when the line was the access code.
  bool handle(const std::string& line);

 private:
  void tick_when_due();
  /// Takes the lines that taught a forgotten sentence out of the input's
  /// history, so that forgotten text stays nowhere else in clear.
  void forget_typed(LineSource& input);

  Engine& engine_;
  ConsoleUi& ui_;
  KnowledgeCommands knowledge_commands_;
  bool real_clock_;
  std::vector<LineKey> forgotten_seen_;  // the forgotten lines when the history was last cleaned
  std::chrono::steady_clock::time_point next_tick_;
};

}  // namespace ilvea
