// ChatPresenter: what the chat window does, whichever toolkit draws it. The Qt
// and the Win32 windows build their controls from the window table, paint, and
// hand every user action to the presenter, which drives the engine and tells
// the window (a ChatView) what to show.
//
// The rules it keeps for both windows:
// - a command (menu entry, button, toolbar button) runs its engine call, then,
//   once the engine is idle, what the transcript holds back shows at once;
// - typed text shows at once when a display frame has passed since the
//   transcript last changed, or while the voice is on (each letter is seen as
//   it is spoken); else with the next frame;
// - what is typed into the locked transcript or onto a button goes on to the
//   input line (is_typing says what typing is);
// - bot mode and the text last sent to the IRC client live here; the options
//   window shows them, and its close box discards them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app/window_table.h"

namespace ilvea {

class Engine;

/// What the options window shows of the presenter's state.
class OptionsView {
 public:
  virtual ~OptionsView() = default;
  virtual void show_bot_mode(bool on) = 0;
  /// The text last sent to the IRC client (Windows-1252).
  virtual void show_outgoing_text(std::string_view text) = 0;
};

/// What the presenter asks of the chat window.
class ChatView {
 public:
  virtual ~ChatView() = default;
  /// The input line's text (Windows-1252); the line is emptied.
  virtual std::string take_input_line() = 0;
  virtual void clear_input_line() = 0;
  /// Shows at once whatever the transcript holds back for its frame.
  virtual void show_pending() = 0;
  /// The options window, shown; the window that "Cosa so..." opens, shown.
  virtual void show_options() = 0;
  virtual void show_knowledge() = 0;
  /// A plain message box over the window (Windows-1252).
  virtual void show_message(std::string_view text) = 0;
  /// The options window, created hidden when it does not exist.
  virtual OptionsView& options_view() = 0;
  /// Ends the program with all its windows.
  virtual void end_program() = 0;
};

/// Bot mode and the text last on its way to the IRC client: what the options
/// window holds for the engine. Discarding the window discards them.
class OptionsState {
 public:
  bool bot_mode() const { return bot_mode_; }
  void set_bot_mode(bool on) { bot_mode_ = on; }
  const std::string& outgoing_text() const { return outgoing_text_; }
  void set_outgoing_text(std::string_view text) { outgoing_text_ = text; }
  void discard() { *this = OptionsState(); }

 private:
  bool bot_mode_ = false;
  std::string outgoing_text_;
};

/// The keys held with a typed character.
struct Modifiers {
  bool control = false;
  bool alt = false;
  bool meta = false;  // the Windows or Super key
};

/// Whether a character typed with `held` means typing: a printable character,
/// Backspace ('\b') or Enter ('\r'). Ctrl, Alt or Meta with a key is a command
/// for the control that has the focus; Ctrl with Alt is AltGr, which types.
bool is_typing(char32_t character, Modifiers held);

/// Where a typed character goes.
enum class KeyTarget {
  kFocused,            // the control that has the focus takes it
  kInputLine,          // the input line takes it; the focus stays
  kInputLineAndFocus,  // the input line takes it and the focus
};

/// Where the controls that pass typing on stand.
enum class TypedInto {
  kTranscript,  // the locked transcript: typing would be lost there
  kButton,      // a button reached by Tab: Space and Enter press it
};

/// Where `character`, typed into `control` with `held`, goes. The transcript
/// passes typing (Enter too) to the input line and keeps the focus; a button
/// keeps Space and Enter, and passes other typing on with the focus, so that
/// the blanks of the line that follows press nothing.
KeyTarget key_target(TypedInto control, char32_t character, Modifiers held);

/// Runs the engine call of `command`: the one both windows and the terminal
/// make. Returns false, doing nothing, for a command that is no engine call
/// (a window of its own, the version, a disabled entry).
bool run_engine_command(Engine& engine, Command command);

/// How long typed text waits before it shows: zero for at once.
std::chrono::milliseconds frame_wait(std::chrono::steady_clock::duration since_shown,
                                     std::chrono::steady_clock::duration frame, bool voice);

class ChatPresenter {
 public:
  /// `engine` and `view` must outlive the presenter.
  ChatPresenter(Engine& engine, ChatView& view);

  /// A menu entry, a button or a toolbar button.
  void run(Command command);
  /// Enter in the input line. The line leaves the box at once, so what the
  /// user types next while Ilvea is still answering stays there; the engine
  /// answers the lines in turn.
  void submit();
  /// A tick of Timer1.
  void tick();
  /// The chat window's close box: it ends the program as "Esci" does; after
  /// the farewell, at once.
  void close();

  /// How long the transcript's new text waits before it shows (see frame_wait).
  std::chrono::milliseconds frame_wait(std::chrono::steady_clock::duration since_shown,
                                       std::chrono::steady_clock::duration frame) const;

  // The engine's Ui asks these of the window.
  /// Bot mode; the options window is created, hidden, when it does not exist.
  bool bot_mode();
  void set_bot_mode(bool on);
  /// A text on its way to the IRC client, shown in the options window.
  void show_relayed(std::string_view text);
  /// The options window's close box has discarded it with what it showed.
  void options_discarded() { options_.discard(); }

  const OptionsState& options() const { return options_; }

 private:
  /// Once the engine's output has ended, its last characters show at once.
  void after_engine();

  Engine& engine_;
  ChatView& view_;
  OptionsState options_;
};

}  // namespace ilvea
