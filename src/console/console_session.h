// The terminal front end's session: reads standard input, runs the window's
// commands and lets the idle timer tick.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "console/console_ui.h"
#include "core/engine.h"

namespace ilvea {

/// Lines of standard input, read by a thread of their own so that the timer can
/// tick while the session waits. The thread may outlive the reader: it blocks
/// in a read that only the end of the process interrupts.
class LineReader {
 public:
  LineReader();
  enum class Result { kLine, kTimeout, kEnd };
  /// Waits for the next line (without its LF or CR LF) until `deadline`.
  Result next(std::string* line, std::chrono::steady_clock::time_point deadline);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> lines;
    bool end = false;
  };
  static void read_all(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

class ConsoleSession {
 public:
  /// With `real_clock`, the timer ticks every 2000 ms; otherwise only /tick moves it.
  ConsoleSession(Engine& engine, ConsoleUi& ui, bool real_clock);

  /// Runs until the end of input, /esci or the farewell.
  void run(LineReader& input);
  /// Handles one line of input (UTF-8): a command, or a chat line to submit.
  void handle(const std::string& line);

 private:
  void tick_when_due();

  Engine& engine_;
  ConsoleUi& ui_;
  bool real_clock_;
  std::chrono::steady_clock::time_point next_tick_;
};

}  // namespace ilvea
