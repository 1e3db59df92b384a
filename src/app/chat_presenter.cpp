/*
 * Turns user actions in the chat window into engine calls and settles when and where their effects
 * show. The actions run, submit and tick work alike: they call the engine or the view, then
 * after_engine, which shows pending text once the engine is idle. Closing skips that step and ends
 * the program through the view. The free functions keep no state and decide from their arguments
 * alone. Bot mode and the relayed text are stored in options_ first and then passed to the options
 * window.
 */
#include "app/chat_presenter.h"

#include "core/engine.h"
#include "core/messages.h"

namespace ilvea {

bool is_typing(char32_t character, Modifiers held) {
  const bool alt_gr = held.control && held.alt;
  if (!alt_gr && (held.control || held.alt)) return false;
  if (held.meta) return false;
  // Must come before the range test, which would refuse both as controls below 0x20. Tab and
  // Escape have no such exception and type nothing.
  if (character == U'\b' || character == U'\r') return true;
  // The C0 and C1 controls and Delete type nothing.
  return character >= 0x20 && !(character >= 0x7F && character <= 0x9F);
}

KeyTarget key_target(TypedInto control, char32_t character, Modifiers held) {
  if (!is_typing(character, held)) return KeyTarget::kFocused;
  if (control == TypedInto::kTranscript) return KeyTarget::kInputLine;
  if (character == U' ' || character == U'\r') return KeyTarget::kFocused;
  return KeyTarget::kInputLineAndFocus;
}

std::chrono::milliseconds frame_wait(std::chrono::steady_clock::duration since_shown,
                                     std::chrono::steady_clock::duration frame, bool voice) {
  if (voice || since_shown >= frame) return std::chrono::milliseconds(0);
  // Rounds up so that the wait never ends before the frame does: with a frame of 16.6 ms and 10.2
  // ms gone, 6.4 ms are left and the result is 7, where truncation would give 6. The test above
  // keeps the difference positive, so zero always means at once.
  return std::chrono::ceil<std::chrono::milliseconds>(frame - since_shown);
}

bool run_engine_command(Engine& engine, Command command) {
  switch (command) {
    case Command::kNewChat:
      engine.new_chat();
      return true;
    case Command::kSaveLog:
      engine.save_log();
      return true;
    case Command::kQuit:
      engine.quit();
      return true;
    case Command::kVoice:
      engine.toggle_voice();
      return true;
    case Command::kAssimilation:
      engine.toggle_assimilation();
      return true;
    case Command::kBotMircNotice:
      engine.bot_mirc_notice();
      return true;
    case Command::kBotOn:
      engine.bot_on();
      return true;
    case Command::kBotGreet:
      engine.bot_greet();
      return true;
    case Command::kBotInsult:
      engine.bot_insult();
      return true;
    case Command::kBotOff:
      engine.bot_off();
      return true;
    case Command::kBotDisconnect:
      engine.bot_disconnect();
      return true;
    // Named one by one instead of under a default, so that a compiler that checks switches over
    // enums can point out a command added later.
    case Command::kNone:
    case Command::kOptions:
    case Command::kKnowledge:
    case Command::kVersion:
    case Command::kBotKick:
      break;
  }
  return false;
}

ChatPresenter::ChatPresenter(Engine& engine, ChatView& view) : engine_(engine), view_(view) {}

void ChatPresenter::run(Command command) {
  switch (command) {
    case Command::kNewChat:
      engine_.new_chat();
      view_.clear_input_line();
      break;
    case Command::kOptions:
      view_.show_options();
      break;
    case Command::kKnowledge:
      // What another program or a second Ilvea changed shows when the window opens.
      (void)engine_.notice_changes();  // a failure is told by the engine
      view_.show_knowledge();
      break;
    case Command::kVersion:
      view_.show_message(version_message());  // nothing is said or relayed
      break;
    default:
      run_engine_command(engine_, command);
      break;
  }
  after_engine();
}

void ChatPresenter::submit() {
  // The argument is evaluated before the call, so the input line is already empty when the engine
  // starts to answer.
  engine_.submit(view_.take_input_line());
  after_engine();
}

void ChatPresenter::tick() {
  engine_.tick();
  after_engine();
}

void ChatPresenter::close() {
  if (!engine_.ended()) engine_.quit();
  view_.end_program();
}

std::chrono::milliseconds ChatPresenter::frame_wait(
    std::chrono::steady_clock::duration since_shown,
    std::chrono::steady_clock::duration frame) const {
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function of three parameters.
  return ilvea::frame_wait(since_shown, frame, engine_.state().voice);
}

bool ChatPresenter::bot_mode() {
  // The first line said reads bot mode: the options window comes into being then.
  (void)view_.options_view();
  return options_.bot_mode();
}

void ChatPresenter::set_bot_mode(bool on) {
  // Stored before options_view() is called, which may create the window: options() then already
  // gives the new value.
  options_.set_bot_mode(on);
  view_.options_view().show_bot_mode(on);
}

void ChatPresenter::show_relayed(std::string_view text) {
  options_.set_outgoing_text(text);
  view_.options_view().show_outgoing_text(text);
}

void ChatPresenter::after_engine() {
  if (!engine_.busy()) view_.show_pending();
}

}  // namespace ilvea
