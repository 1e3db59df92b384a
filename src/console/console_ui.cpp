#include "console/console_ui.h"

#include "core/text.h"

#if defined(_WIN32)
#include <io.h>
#define ILVEA_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define ILVEA_ISATTY(fd) isatty(fd)
#endif

namespace ilvea {

ConsoleUi::ConsoleUi() : interactive_(ILVEA_ISATTY(1) != 0) {}

void ConsoleUi::transcript_appended(std::string_view text) {
  const std::string utf8 = cp1252_to_utf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  at_line_start_ = !utf8.empty() && utf8.back() == '\n';
  // A whole line is out once its prompt is; a terminal sees every character.
  if (interactive_ || text.find('>') != std::string_view::npos) std::fflush(stdout);
}

void ConsoleUi::transcript_cleared() {
  // A terminal cannot take its text back: the new chat starts on a new line.
  if (!at_line_start_) std::fputc('\n', stdout);
  at_line_start_ = true;
  std::fflush(stdout);
}

void ConsoleUi::yield() {
  if (yield_hook_) yield_hook_();
}

void ConsoleUi::print_apart(std::FILE* stream, std::string_view text_utf8) {
  std::fflush(stdout);
  if (stream == stdout && !at_line_start_) std::fputc('\n', stream);
  std::fwrite(text_utf8.data(), 1, text_utf8.size(), stream);
  std::fputc('\n', stream);
  if (stream == stdout) at_line_start_ = true;
  std::fflush(stream);
}

void ConsoleUi::show_message(std::string_view text) { print_apart(stdout, cp1252_to_utf8(text)); }

void ConsoleUi::report_error(std::string_view text) {
  print_apart(stderr, "ilvea: " + cp1252_to_utf8(text));
}

void ConsoleUi::notice(std::string_view text_utf8) {
  print_apart(stderr, "ilvea: " + std::string(text_utf8));
}

void ConsoleUi::print(std::string_view text_utf8) {
  std::fwrite(text_utf8.data(), 1, text_utf8.size(), stdout);
  std::fflush(stdout);
}

void ConsoleUi::usage_error(std::string_view text_utf8) {
  std::fflush(stdout);
  std::fwrite(text_utf8.data(), 1, text_utf8.size(), stderr);
  std::fflush(stderr);
}

void ConsoleUi::fail(std::string_view text_utf8) { notice(text_utf8); }

}  // namespace ilvea
