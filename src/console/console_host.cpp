#include "console/console_host.h"

#include <ctime>

#include "core/text.h"

#if defined(_WIN32)
#include <io.h>
#define ILVEA_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define ILVEA_ISATTY(fd) isatty(fd)
#endif

namespace ilvea {

ConsoleHost::ConsoleHost(AppFolder folder, AccessCode access_code, std::unique_ptr<Voice> voice,
                         std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixed_clock)
    : AppHost(std::move(folder), std::move(access_code), std::move(voice), std::move(link),
              fixed_clock),
      interactive_(ILVEA_ISATTY(1) != 0) {}

void ConsoleHost::transcript_appended(std::string_view text) {
  const std::string utf8 = cp1252_to_utf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  at_line_start_ = !utf8.empty() && utf8.back() == '\n';
  // A whole line is out once its prompt is; a terminal sees every character.
  if (interactive_ || text.find('>') != std::string_view::npos) std::fflush(stdout);
}

void ConsoleHost::transcript_cleared() {
  // A terminal cannot take its text back: the new chat starts on a new line.
  if (!at_line_start_) std::fputc('\n', stdout);
  at_line_start_ = true;
  std::fflush(stdout);
}

void ConsoleHost::yield() {
  if (yield_hook_) yield_hook_();
}

std::string ConsoleHost::format_time(const TimeOfDay& time) {
  std::tm moment{};
  moment.tm_hour = time.hour;
  moment.tm_min = time.minute;
  moment.tm_sec = time.second;
  char text[64];
  const std::size_t size = std::strftime(text, sizeof text, "%X", &moment);
  return utf8_to_cp1252(std::string_view(text, size));
}

void ConsoleHost::print_apart(std::FILE* stream, std::string_view text_utf8) {
  std::fflush(stdout);
  if (stream == stdout && !at_line_start_) std::fputc('\n', stream);
  std::fwrite(text_utf8.data(), 1, text_utf8.size(), stream);
  std::fputc('\n', stream);
  if (stream == stdout) at_line_start_ = true;
  std::fflush(stream);
}

void ConsoleHost::show_message(std::string_view text) { print_apart(stdout, cp1252_to_utf8(text)); }

void ConsoleHost::report_error(std::string_view text) {
  print_apart(stderr, "ilvea: " + cp1252_to_utf8(text));
}

void ConsoleHost::notice(std::string_view text_utf8) {
  print_apart(stderr, "ilvea: " + std::string(text_utf8));
}

}  // namespace ilvea
