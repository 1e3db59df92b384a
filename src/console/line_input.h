// Where the terminal front end's lines come from: standard input read through a
// small buffer (a pipe, a file or a terminal without line editing), or the line
// editor of a terminal. Either waits for the next line until a deadline, so that
// the idle timer can tick meanwhile, and wakes at once when the user interrupts
// the program (Ctrl-C, SIGINT or SIGTERM).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ilvea {

class LineSource {
 public:
  virtual ~LineSource() = default;
  enum class Result { kLine, kTimeout, kEnd, kInterrupted };
  /// Waits for the next line (UTF-8, without its line end) until `deadline`.
  virtual Result next(std::string* line, std::chrono::steady_clock::time_point deadline) = 0;
  /// Keeps a line the user may want to recall (the editor's history).
  virtual void remember(const std::string& /*line*/) {}
  /// Drops every kept line (UTF-8) for which `gone` is true.
  virtual void forget_lines(const std::function<bool(std::string_view)>& /*gone*/) {}
  /// True iff the source shows its own prompt (a line editor).
  virtual bool draws_prompt() const { return false; }
};

/// Cuts bytes into lines ended by LF, CR LF or a lone CR (as in the knowledge
/// file: no chat line holds a CR, so none is learned that would read back as
/// two). It holds at most one unfinished line and the bytes fed after it, and
/// looks at each byte once: a line of any length is cut in time linear in it.
/// It overwrites what it no longer holds, so that no copy of a line (the
/// access code) stays behind in its memory.
class LineSplitter {
 public:
  LineSplitter() = default;
  ~LineSplitter();
  LineSplitter(const LineSplitter&) = delete;
  LineSplitter& operator=(const LineSplitter&) = delete;
  void feed(std::string_view bytes);
  /// Takes the next whole line; false when none is complete yet.
  bool take(std::string* line);
  /// Takes what is left after the last line end, at the end of the input.
  bool take_rest(std::string* line);

 private:
  void forget_taken();  // overwrites and drops the bytes before start_

  std::string pending_;
  std::size_t start_ = 0;    // where the next line begins in pending_
  std::size_t scanned_ = 0;  // pending_ holds no line end from start_ to here
  bool skip_lf_ = false;     // the last line ended with a CR: an LF after it is its end too
};

/// Standard input, read a small buffer at a time and only as the session asks
/// for lines: however much input waits, the memory stays the same.
/// `before_wait` runs whenever no line is at hand and the source is about to
/// wait for more.
std::unique_ptr<LineSource> standard_input(std::function<void()> before_wait = nullptr);

/// Makes Ctrl-C (SIGINT) and SIGTERM end the session as /esci does: an input
/// that waits returns kInterrupted, and interrupted() turns true.
void watch_interrupts();
bool interrupted();

}  // namespace ilvea
