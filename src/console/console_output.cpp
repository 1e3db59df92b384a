#include "console/console_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/terminal_text.h"
#include "core/text.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#define ILVEA_ISATTY(fd) _isatty(fd)
#else
#include <fcntl.h>
#include <unistd.h>
#define ILVEA_ISATTY(fd) isatty(fd)
#endif

namespace ilvea {
namespace {

#if defined(_WIN32)
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

// What the front end's own lines on standard error begin with.
constexpr std::string_view kProgramName = "ilvea-console";

// Windows-1252 text as UTF-8, with the platform's line ends.
std::string screen_text(std::string_view cp1252) {
  const std::string utf8 = cp1252_to_utf8(cp1252);
  if (kLineEnd == "\r\n") return utf8;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

// The top bit of each of the eight bytes at `p` that is a CR or beyond ASCII
// (and maybe, by a borrow, of a byte beside one): no such byte comes before
// the first set one.
std::uint64_t odd_bytes(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kCr = 0x0D * kOnes;
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p, 8);
  const std::uint64_t cr = bytes ^ kCr;  // a zero byte where a CR was
  return (bytes | ((cr - kOnes) & ~cr)) & kHigh;
}

// The UTF-8 form of each Windows-1252 byte: at most three bytes.
struct Utf8Form {
  std::array<char, 3> bytes{};
  std::uint8_t size = 0;
};

const std::array<Utf8Form, 256>& utf8_forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const std::string utf8 = cp1252_to_utf8(std::string(1, static_cast<char>(b)));
      std::copy(utf8.begin(), utf8.end(), table[b].bytes.begin());
      table[b].size = static_cast<std::uint8_t>(utf8.size());
    }
    return table;
  }();
  return forms;
}

void end_if_unread(std::FILE* stream) {
  if (stream == stdout && errno == EPIPE) std::_Exit(0);
}

void flush(std::FILE* stream) {
  if (std::fflush(stream) != 0) end_if_unread(stream);
}

#if defined(_WIN32)
// The console of a standard stream, or null when the stream is no console.
HANDLE console_of(std::FILE* stream) {
  const auto console = [](DWORD which) -> HANDLE {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
  };
  static const HANDLE out = console(STD_OUTPUT_HANDLE);
  static const HANDLE err = console(STD_ERROR_HANDLE);
  return stream == stdout ? out : stream == stderr ? err : nullptr;
}

// A console takes whole characters: the text goes to it as UTF-16, in one piece.
bool write_to_console(std::FILE* stream, std::string_view text) {
  const HANDLE console = console_of(stream);
  if (console == nullptr) return false;
  std::fflush(stream);
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  return true;
}
#endif

}  // namespace

void write_utf8(std::FILE* stream, std::string_view text) {
#if defined(_WIN32)
  if (write_to_console(stream, text)) return;
#else
  // A terminal shows the characters of its locale.
  static const bool out_shown = isatty(STDOUT_FILENO) != 0;
  static const bool err_shown = isatty(STDERR_FILENO) != 0;
  if ((stream == stdout ? out_shown : stream == stderr && err_shown) && !terminal_is_utf8()) {
    const std::string shown = to_terminal(text);
    if (std::fwrite(shown.data(), 1, shown.size(), stream) != shown.size()) end_if_unread(stream);
    return;
  }
#endif
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) end_if_unread(stream);
}

ConsoleOutput::ConsoleOutput(bool terminal)
    : terminal_(terminal), typing_shown_(terminal || ILVEA_ISATTY(1) != 0) {
  // A pipe or a file takes the transcript in large writes.
  if (!typing_shown_) std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
#if defined(F_SETPIPE_SZ)
  // A pipe that holds more than one buffer lets its reader take a long reply
  // while the next buffer is made. Where it cannot grow, it stays as it is.
  if (!typing_shown_) (void)::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif
}

void ConsoleOutput::transcript(std::string_view text) {
  if (terminal_) {
    terminal_transcript(text);
  } else {
    write_screen_text(text);
    at_line_start_ = !text.empty() && text.back() == '\n';
  }
  // A screen sees every stretch as it comes; a pipe or a file gets what was
  // said when the session waits for input (send_transcript).
  if (typing_shown_) flush(stdout);
}

void ConsoleOutput::send_transcript() { flush(stdout); }

// screen_text(text) written out a buffer at a time, however long the text:
// the bytes before a CR or one beyond ASCII are copied eight at a time.
void ConsoleOutput::write_screen_text(std::string_view text) {
  constexpr std::size_t kBuffer = 64 * 1024;
  // Room for the longest step past a full buffer: eight bytes, then three.
  if (screen_.size() < kBuffer + 16) screen_.resize(kBuffer + 16);
  const std::array<Utf8Form, 256>& forms = utf8_forms();
  char* const begin = screen_.data();
  char* out = begin;
  for (std::size_t at = 0; at < text.size();) {
    bool whole_word = false;
    if (at + 8 <= text.size()) {
      const std::uint64_t odd = odd_bytes(text.data() + at);
      std::memcpy(out, text.data() + at, 8);
      const std::size_t plain = odd == 0 ? 8 : static_cast<std::size_t>(first_set_byte(odd));
      out += plain;
      at += plain;
      whole_word = plain == 8;
    }
    // Then a CR or a byte beyond ASCII, or one of the last few bytes.
    if (!whole_word) {
      if (kLineEnd == "\n" && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;  // CR LF goes out as LF
      } else {
        const Utf8Form& form = forms[static_cast<unsigned char>(text[at++])];
        std::memcpy(out, form.bytes.data(), form.bytes.size());
        out += form.size;
      }
    }
    if (out - begin >= static_cast<std::ptrdiff_t>(kBuffer)) {
      write_utf8(stdout, std::string_view(begin, static_cast<std::size_t>(out - begin)));
      out = begin;
    }
  }
  write_utf8(stdout, std::string_view(begin, static_cast<std::size_t>(out - begin)));
}

void ConsoleOutput::terminal_transcript(std::string_view text) {
  if (hiding_echo_) {
    // The echo, then the line end and the prompt after it.
    const std::size_t end = text.find("\r\n");
    echo_ += text.substr(0, end);
    prompt_pending_ = false;
    if (end == std::string_view::npos) return;
    hiding_echo_ = false;
    text.remove_prefix(end + 2);
    if (!text.empty() && text.front() == '>') {
      prompt_pending_ = true;
      text.remove_prefix(1);
    }
    if (text.empty()) return;
  }
  take_the_screen();
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (prompt_pending_) {
      shown += '>';
      prompt_pending_ = false;
      at_line_start_ = false;
    }
    if (text.substr(i, 2) != "\r\n") {
      shown += text[i];
      at_line_start_ = false;
      line_broken_ = false;
      continue;
    }
    // A message that broke this line has ended it on the screen already.
    if (!(line_broken_ && at_line_start_)) shown += '\n';
    at_line_start_ = true;
    line_broken_ = false;
    ++i;
    if (i + 1 < text.size() && text[i + 1] == '>') {
      prompt_pending_ = true;
      ++i;
    }
  }
  write_utf8(stdout, cp1252_to_utf8(shown));
}

void ConsoleOutput::transcript_cleared() {
  take_the_screen();
  // A terminal cannot take its text back: the new chat starts on a new line.
  if (!at_line_start_) write_utf8(stdout, kLineEnd);
  at_line_start_ = true;
  prompt_pending_ = false;
  line_broken_ = false;
  flush(stdout);
}

void ConsoleOutput::take_the_screen() {
  if (terminal_ && before_output_) before_output_();
}

void ConsoleOutput::break_line() {
  if (at_line_start_) return;
  write_utf8(stdout, kLineEnd);
  at_line_start_ = true;
  line_broken_ = true;
}

void ConsoleOutput::message(std::string_view text) { to_standard_error(screen_text(text)); }

void ConsoleOutput::error(std::string_view text_utf8) {
  to_standard_error(std::string(kProgramName) + ": " + std::string(text_utf8));
}

void ConsoleOutput::to_standard_error(const std::string& text_utf8) {
  flush(stdout);
  if (terminal_) {
    // Standard error shares the screen: the text starts on a line of its own.
    take_the_screen();
    break_line();
    flush(stdout);
  }
  write_utf8(stderr, text_utf8 + std::string(kLineEnd));
  std::fflush(stderr);
}

void ConsoleOutput::finish() {
  // A line cut short (an interrupt while Ilvea types) still ends on the
  // screen, so the shell goes on below it.
  if (terminal_ && !at_line_start_) {
    write_utf8(stdout, kLineEnd);
    at_line_start_ = true;
  }
  flush(stdout);
}

void ConsoleOutput::draw_prompt() {
  if (!prompt_pending_) return;
  write_utf8(stdout, ">");
  prompt_pending_ = false;
  at_line_start_ = false;
  flush(stdout);
}

void ConsoleOutput::line_entered() {
  if (!terminal_) return;
  at_line_start_ = true;
  line_broken_ = false;
}

void ConsoleOutput::expect_echo() {
  hiding_echo_ = terminal_;
  echo_.clear();
}

bool ConsoleOutput::echo_was_masked(std::string_view typed) const {
  return !echo_.empty() && echo_.find_first_not_of('*') == std::string::npos &&
         typed.find_first_not_of('*') != std::string_view::npos;
}

}  // namespace ilvea
