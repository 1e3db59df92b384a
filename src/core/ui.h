// Ui: what a front end shows of the chat engine.
//
// Each front end (the Qt window, the Win32 window, the terminal) implements
// this and nothing of the platform: the transcript, the event loop's yield,
// bot mode, the bot menu, message boxes, errors and the end of the program.
// The tests implement it with a recording fake.
//
// All texts are Windows-1252 bytes.
#pragma once

#include <string_view>

namespace ilvea {

class Ui {
 public:
  virtual ~Ui() = default;

  /// Called for every character or line end that the transcript gains.
  virtual void transcript_appended(std::string_view text) = 0;
  /// Called when a new chat empties the transcript.
  virtual void transcript_cleared() = 0;
  /// Lets pending window events run; called after every typed character.
  /// Events that reach the engine meanwhile are queued or act at once as the
  /// engine decides; they never re-enter a running operation.
  virtual void yield() = 0;

  /// Bot mode, held by the options window.
  virtual bool bot_mode() = 0;
  virtual void set_bot_mode(bool on) = 0;
  /// Shows a text on its way to the IRC client (the options window's box).
  virtual void show_relayed(std::string_view /*text*/) {}
  /// Makes the bot menu usable for the rest of the run.
  virtual void enable_bot_menu() = 0;

  /// Shows a plain message box (text, one OK button) and returns when dismissed.
  virtual void show_message(std::string_view text) = 0;
  /// Tells the user plainly that an operation failed; the program goes on.
  virtual void report_error(std::string_view text) = 0;
  /// Called whenever the held knowledge has been loaded or has grown.
  virtual void knowledge_changed() {}
  /// Ends the program at once, with all its windows.
  virtual void end_program() = 0;
};

}  // namespace ilvea
