/*
 * Passes the transcript and messages on to the one ConsoleOutput, turning Windows-1252 error text
 * into UTF-8 on the way, while print and usage_error write to the standard streams themselves.
 */
#include "console/console_ui.h"

#include <cstdio>

#include "core/text.h"

namespace ilvea {

void ConsoleUi::transcript_appended(std::string_view text) { output_.transcript(text); }

void ConsoleUi::transcript_cleared() { output_.transcript_cleared(); }

void ConsoleUi::yield() {
  if (yield_hook_) yield_hook_();
}

void ConsoleUi::show_message(std::string_view text) { output_.message(text); }

void ConsoleUi::report_error(std::string_view text) { output_.error(cp1252_to_utf8(text)); }

void ConsoleUi::notice(std::string_view text_utf8) { output_.error(text_utf8); }

void ConsoleUi::print(std::string_view text_utf8) {
  write_utf8(stdout, text_utf8);
  std::fflush(stdout);
}

void ConsoleUi::usage_error(std::string_view text_utf8) {
  // Flushed first, so that what was printed before comes ahead of the error where both streams
  // share a destination.
  std::fflush(stdout);
  write_utf8(stderr, text_utf8);
  std::fflush(stderr);
}

void ConsoleUi::fail(std::string_view text_utf8) { notice(text_utf8); }

}  // namespace ilvea
