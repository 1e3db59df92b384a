// ilvea-console: Ilvea in a terminal.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "app/startup.h"
#include "console/console_session.h"
#include "console/console_ui.h"
#include "console/line_input.h"
#include "console/terminal_text.h"
#include "core/access_code_rules.h"
#include "core/engine.h"
#include "core/text.h"
#include "platform/access_code.h"
#include "platform/settings.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define ILVEA_ISATTY(fd) _isatty(fd)
#define ILVEA_READ(fd, buffer, size) _read(fd, buffer, size)
#else
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "console/line_editor.h"
#define ILVEA_ISATTY(fd) isatty(fd)
#define ILVEA_READ(fd, buffer, size) read(fd, buffer, size)
#endif

namespace {

constexpr ilvea::Program kProgram = {
    "ilvea-console",
    "Ilvea, la chat nel terminale: ogni riga dello standard input \xC3\xA8 una "
    "riga della chat.\n"
    "Una riga che comincia con / \xC3\xA8 un comando: /nuova /salva /esci /parla "
    "/assimila\n"
    "/istruzioni /versione /tick [N] /bot ...; e per quello che Ilvea sa:\n"
    "  /sai PAROLA        le frasi con la parola, numerate, e che cosa direbbe\n"
    "  /dimentica N...    dimentica le frasi numero N dell'ultimo /sai\n"
    "  /annulla           dimentica l'ultima frase imparata\n"
    "  /dimenticati       le frasi dimenticate, numerate\n"
    "  /ripristina N...   riporta le frasi numero N dell'ultimo /dimenticati",
    true};

// The output is UTF-8 (a terminal's in its own characters) with the line ends
// it writes itself. A reader of standard output that goes away ends the program
// quietly (see write_utf8), not through SIGPIPE.
void prepare_streams() {
#if defined(_WIN32)
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

// Reads one line of standard input without its line end, a byte at a time
// straight from the descriptor, so that no buffer of the C library keeps a
// copy of the code; a line longer than any code is cut (and then refused by
// the rules). False at its end with nothing read, or on an interrupt.
bool read_secret(std::string* line) {
  constexpr std::size_t kLongest = 255;
  line->clear();
  line->reserve(kLongest);  // never grown, so never copied
  for (;;) {
    char c = 0;
    const auto n = ILVEA_READ(0, &c, 1);
    if (n < 0 && errno == EINTR && !ilvea::interrupted()) continue;
    if (n <= 0 || ilvea::interrupted()) {
      if (n < 0 || ilvea::interrupted()) ilvea::wipe_text(line);
      return !line->empty();
    }
    if (c == '\n') break;
    if (line->size() < kLongest) *line += c;
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// The terminal shows nothing typed while this lives: echo goes off before the
// first prompt is written and comes back after the last line is read, and
// nothing typed ahead is thrown away, so a code typed or pasted early is
// neither shown nor lost.
class HiddenTyping {
 public:
  HiddenTyping() {
#if defined(_WIN32)
    GetConsoleMode(input_, &shown_);
    SetConsoleMode(input_, shown_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
    tcgetattr(STDIN_FILENO, &shown_);
    termios hidden = shown_;
    // ECHONL too: it would echo the line ends of lines typed ahead under the
    // first prompt; ask ends each line itself.
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
#endif
  }
  ~HiddenTyping() {
#if defined(_WIN32)
    SetConsoleMode(input_, shown_);
#else
    tcsetattr(STDIN_FILENO, TCSANOW, &shown_);
#endif
  }
  HiddenTyping(const HiddenTyping&) = delete;
  HiddenTyping& operator=(const HiddenTyping&) = delete;

  // Reads a line after a prompt.
  bool ask(const char* prompt, std::string* line) {
    ilvea::write_utf8(stderr, prompt);
    std::fflush(stderr);
    const bool read = read_secret(line);
#if defined(_WIN32)
    ilvea::write_utf8(stderr, "\r\n");  // the console shows no line end either
#else
    ilvea::write_utf8(stderr, "\n");
#endif
    return read;
  }

 private:
#if defined(_WIN32)
  HANDLE input_ = GetStdHandle(STD_INPUT_HANDLE);
  DWORD shown_ = 0;
#else
  termios shown_{};
#endif
};

// In a terminal the new code is asked twice and never shown; from a pipe or a
// file it is the first line.
int set_access_code(const std::filesystem::path& folder, ilvea::ConsoleUi& ui) {
  std::string code;
  bool read = false;
  if (ILVEA_ISATTY(0)) {
    // Ctrl-C ends the read (watch_interrupts lets it), and the terminal echoes again.
    std::string again;
    {
      HiddenTyping hidden;
      read = hidden.ask("nuovo codice di accesso: ", &code) &&
             hidden.ask("ripeti il codice: ", &again);
    }
    const bool same = code == again;
    ilvea::wipe_text(&again);
    if (read && !same) {
      ilvea::wipe_text(&code);
      ui.notice("i due codici sono diversi: codice di accesso non cambiato");
      return ilvea::kExitCannotStart;
    }
    if (read && !ilvea::terminal_is_utf8()) {
      std::string utf8 = ilvea::from_terminal(code);
      ilvea::wipe_text(&code);
      code = std::move(utf8);
    }
  } else {
    read = read_secret(&code);
  }
  if (!read) {
    ui.notice("nessun codice letto: codice di accesso non cambiato");
    return ilvea::kExitCannotStart;
  }
  std::string windows_code = ilvea::utf8_to_cp1252(code);
  const ilvea::Status status = ilvea::AccessCode::store(folder, windows_code);
  // Nothing of the new code stays in the process's memory.
  ilvea::wipe_text(&code);
  ilvea::wipe_text(&windows_code);
  if (!status.ok()) {
    ui.notice("codice di accesso non cambiato: " + ilvea::cp1252_to_utf8(status.message()));
    return ilvea::kExitCannotStart;
  }
  ui.print("codice di accesso cambiato: il suo hash \xC3\xA8 in " +
           ilvea::cp1252_to_utf8(ilvea::path_text(ilvea::Settings::file_in(folder))) + "\n");
  return ilvea::kExitDone;
}

// A terminal on both sides shows the chat as a terminal program does; anything
// else gets the transcript as it is held.
bool in_a_terminal() {
#if defined(_WIN32)
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: an interrupt at any moment of the start ends the run as
  // /esci does, never by the signal's default action.
  ilvea::watch_interrupts();
  ilvea::use_the_users_locale();
  prepare_streams();
  const bool terminal = in_a_terminal();
  ilvea::ConsoleUi ui(terminal);
  ilvea::CommandLine options;
  if (auto exit = ilvea::read_command_line(kProgram, argc, argv, ui, &options)) return *exit;
  ilvea::Application application;
  if (auto exit = ilvea::open(options, ui, &application)) return *exit;
  if (options.set_access_code) return set_access_code(application.folder, ui);

  ilvea::Engine engine(*application.env, ui);
  ilvea::ConsoleSession session(engine, ui, !options.clock.has_value());
  if (auto exit = ilvea::start_chat(engine, application, ui)) return *exit;
#if !defined(_WIN32)
  if (terminal) {
    ilvea::LineEditor editor(application.folder / ".ilvea_history",
                             [&](const std::string& text) { ui.notice(text); });
    ui.output().set_before_output([&] { editor.hide(); });
    session.run(editor);
    ui.output().set_before_output(nullptr);
    return ilvea::kExitDone;
  }
#endif
  const std::unique_ptr<ilvea::LineSource> input =
      ilvea::standard_input([&] { ui.output().send_transcript(); });
  session.run(*input);
  return ilvea::kExitDone;
}
