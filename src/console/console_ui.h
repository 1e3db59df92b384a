// The terminal front end's Ui: the transcript, message boxes and failures go to
// the console's output (see ConsoleOutput) as they come. It also says what the
// start-up has to say.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/chat_presenter.h"
#include "app/startup.h"
#include "console/console_commands.h"
#include "console/console_output.h"
#include "core/ui.h"

namespace ilvea {

class ConsoleUi : public Ui, public StartupOutput, public CommandOutput {
 public:
  /// `terminal`: standard input and output are both a terminal.
  explicit ConsoleUi(bool terminal) : output_(terminal) {}

  ConsoleOutput& output() { return output_; }

  /// Runs after every typed character: the session lets the timer tick there.
  void set_yield_hook(std::function<void()> hook) { yield_hook_ = std::move(hook); }
  /// Prints a line of the front end itself (not of the transcript) on
  /// standard error: notice(), from StartupOutput.

  void transcript_appended(std::string_view text) override;
  void transcript_cleared() override;
  void yield() override;
  /// In a terminal Ilvea types a character at a time, so that Ctrl-C and the
  /// timer come in mid-line; a pipe takes each reply in whole stretches.
  bool types_each_character() override { return output_.terminal(); }
  bool bot_mode() override { return options_.bot_mode(); }
  void set_bot_mode(bool on) override { options_.set_bot_mode(on); }
  void enable_bot_menu() override {}
  void show_message(std::string_view text) override;
  void report_error(std::string_view text) override;
  void end_program() override {}

  void print(std::string_view text_utf8) override;
  void usage_error(std::string_view text_utf8) override;
  void fail(std::string_view text_utf8) override;
  void notice(std::string_view text_utf8) override;

 private:
  ConsoleOutput output_;
  std::function<void()> yield_hook_;
  // What the window's options window holds; the terminal shows none of it.
  OptionsState options_;
};

}  // namespace ilvea
