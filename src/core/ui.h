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
  /// True when the front end shows a line as it is typed (a window that paints
  /// meanwhile) and so needs a yield after every character. Otherwise, while
  /// no letter is spoken, the engine hands it each shown stretch of a line in
  /// one piece and yields once at the end of the line.
  virtual bool types_each_character() { return true; }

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
  /// Ends the program once the farewell has been said. A window keeps the
  /// farewell in view for a moment first (its close box still ends it at
  /// once); by default the program ends at once.
  virtual void end_after_farewell() { end_program(); }
};

}  // namespace ilvea
