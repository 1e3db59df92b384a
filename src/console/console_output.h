// What the terminal front end writes: the transcript as Ilvea types it on
// standard output; message boxes and failures on standard error.
//
// In a pipe or a file the transcript goes out exactly as it is held, with the
// platform's line ends (LF, CR LF on Windows), and nothing else. In a terminal
// the user's line is on the screen already, as typed after the prompt: the
// transcript's echo of it is not shown a second time, the transcript's closing
// ">" is the line editor's prompt, and whatever else is written first takes
// the editor's line off the screen.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace ilvea {

/// Writes UTF-8 text to standard output or standard error: to a Windows console
/// as UTF-16, to a terminal in its locale's characters, elsewhere as it is. A
/// standard output whose reader has gone ends the program quietly, with status
/// 0 (all that was learned is on disk already).
void write_utf8(std::FILE* stream, std::string_view text);

class ConsoleOutput {
 public:
  explicit ConsoleOutput(bool terminal);

  bool terminal() const { return terminal_; }
  /// Runs before anything is written to a terminal: the line editor takes its
  /// line off the screen there.
  void set_before_output(std::function<void()> hook) { before_output_ = std::move(hook); }

  /// A text that the transcript gains (Windows-1252).
  void transcript(std::string_view text);
  /// Sends on what the transcript gained: on a screen it is out already; a pipe
  /// or a file gets it when the session is about to wait for input.
  void send_transcript();
  /// The transcript was emptied: the next text starts on a new line.
  void transcript_cleared();
  /// A message box (Windows-1252), on standard error.
  void message(std::string_view text);
  /// A line of standard error, "ilvea-console: " and the text (UTF-8).
  void error(std::string_view text_utf8);
  /// The session is over: a terminal's cursor goes to the start of a line.
  void finish();

  /// The user has ended a line in the terminal; it stands on the screen and the
  /// cursor is at the start of the next line.
  void line_entered();
  /// The engine is about to echo the user's line into the transcript: in a
  /// terminal the echo is not shown.
  void expect_echo();
  /// True iff the last echo hid the line the user typed (UTF-8) behind
  /// asterisks, as the engine hides the access code.
  bool echo_was_masked(std::string_view typed) const;

  /// Draws the transcript's last ">" where no line editor draws it as its
  /// prompt (a terminal whose own line editing echoes what is typed).
  void draw_prompt();

 private:
  void terminal_transcript(std::string_view text);
  void write_screen_text(std::string_view text);
  void take_the_screen();
  void break_line();
  // In a terminal the text starts on a line of its own.
  void to_standard_error(const std::string& text_utf8);

  const bool terminal_;
  const bool typing_shown_;  // standard output is a screen
  std::function<void()> before_output_;
  bool at_line_start_ = true;  // the cursor is at the start of a line
  std::string screen_;         // a buffer of what goes out, in a pipe or a file
  // In a terminal:
  bool hiding_echo_ = false;
  std::string echo_;             // the last echo, as the transcript holds it
  bool prompt_pending_ = false;  // the transcript ends with a ">" not yet drawn
  bool line_broken_ = false;     // a message broke a transcript line and ended it on screen
};

}  // namespace ilvea
