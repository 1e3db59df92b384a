// The terminal front end's host: the transcript goes to standard output as it
// is typed (UTF-8), message boxes are printed on a line of their own, failures go
// to standard error.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app_host.h"

namespace ilvea {

class ConsoleHost : public AppHost {
 public:
  /// With `fixed_clock` set, the local clock stands at that time.
  ConsoleHost(AppFolder folder, AccessCode access_code, std::unique_ptr<Voice> voice,
              std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixed_clock);

  /// Runs after every typed character: the session lets the timer tick there.
  void set_yield_hook(std::function<void()> hook) { yield_hook_ = std::move(hook); }
  /// Prints a line of the front end itself (not of the transcript) on standard error.
  void notice(std::string_view text_utf8);

  void transcript_appended(std::string_view text) override;
  void transcript_cleared() override;
  void yield() override;
  bool bot_mode() override { return bot_mode_; }
  void set_bot_mode(bool on) override { bot_mode_ = on; }
  void enable_bot_menu() override {}
  std::string format_time(const TimeOfDay& time) override;
  void show_message(std::string_view text) override;
  void report_error(std::string_view text) override;
  void end_program() override {}

 private:
  void print_apart(std::FILE* stream, std::string_view text_utf8);

  std::function<void()> yield_hook_;
  bool bot_mode_ = false;
  bool interactive_ = false;
  bool at_line_start_ = true;
};

}  // namespace ilvea
