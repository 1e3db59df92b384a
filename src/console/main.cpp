// ilvea-console: Ilvea in a terminal.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/startup.h"
#include "console/console_session.h"
#include "console/console_ui.h"
#include "console/line_input.h"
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
#else
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "console/line_editor.h"
#define ILVEA_ISATTY(fd) isatty(fd)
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

// The output is UTF-8 with the line ends it writes itself, and standard input
// is read as UTF-8. A reader of standard output that goes away ends the program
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

// Reads one line of standard input without its line end; false at its end or
// on an interrupt.
bool read_line(std::string* line) {
  if (!std::getline(std::cin, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Reads a line from the terminal after a prompt, without showing it.
bool read_hidden(const char* prompt, std::string* line) {
  ilvea::write_utf8(stderr, prompt);
  std::fflush(stderr);
#if defined(_WIN32)
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  const bool read = read_line(line);
  SetConsoleMode(input, mode);
  ilvea::write_utf8(stderr, "\r\n");
#else
  termios shown{};
  tcgetattr(STDIN_FILENO, &shown);
  termios hidden = shown;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  hidden.c_lflag |= ECHONL;  // the line end still shows
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
  const bool read = read_line(line);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
  if (!read) ilvea::write_utf8(stderr, "\n");
#endif
  return read;
}

// In a terminal the new code is asked twice and never shown; from a pipe or a
// file it is the first line.
int set_access_code(const std::filesystem::path& folder, ilvea::ConsoleUi& ui) {
  std::string code;
  bool read = false;
  if (ILVEA_ISATTY(0)) {
    // Ctrl-C ends the read (watch_interrupts lets it), and the terminal echoes again.
    std::string again;
    read = read_hidden("nuovo codice di accesso: ", &code) &&
           read_hidden("ripeti il codice: ", &again);
    const bool same = code == again;
    ilvea::wipe_text(&again);
    if (read && !same) {
      ilvea::wipe_text(&code);
      ui.notice("i due codici sono diversi: codice di accesso non cambiato");
      return ilvea::kExitCannotStart;
    }
  } else {
    read = read_line(&code);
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
  std::setlocale(LC_TIME, "");
  prepare_streams();
  const bool terminal = in_a_terminal();
  if (terminal) std::setlocale(LC_CTYPE, "");  // the editor reads the terminal's characters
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
  const std::unique_ptr<ilvea::LineSource> input = ilvea::standard_input();
  session.run(*input);
  return ilvea::kExitDone;
}
