// ilvea-console: Ilvea in a terminal.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/startup.h"
#include "console/console_session.h"
#include "console/console_ui.h"
#include "core/access_code_rules.h"
#include "core/engine.h"
#include "core/text.h"
#include "platform/access_code.h"
#include "platform/settings.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

constexpr ilvea::Program kProgram = {
    "ilvea-console",
    "Ilvea, la chat nel terminale: ogni riga dello standard input \xC3\xA8 una "
    "riga della chat.",
    true};

// The transcript is UTF-8 with CR LF line ends of its own: a Windows console
// takes the UTF-8 as it is, and standard output adds no second CR.
void prepare_streams() {
#if defined(_WIN32)
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

int set_access_code(const std::filesystem::path& folder, ilvea::ConsoleUi& ui) {
  std::string code;
  std::getline(std::cin, code);
  if (!code.empty() && code.back() == '\r') code.pop_back();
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

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");
  prepare_streams();
  ilvea::ConsoleUi ui;
  ilvea::CommandLine options;
  if (auto exit = ilvea::read_command_line(kProgram, argc, argv, ui, &options)) return *exit;
  ilvea::Application application;
  if (auto exit = ilvea::open(options, ui, &application)) return *exit;
  if (options.set_access_code) return set_access_code(application.folder, ui);

  ilvea::Engine engine(*application.env, ui);
  ilvea::ConsoleSession session(engine, ui, !options.clock.has_value());
  if (auto exit = ilvea::start_chat(engine, application, ui)) return *exit;
  ilvea::LineReader input;
  session.run(input);
  return ilvea::kExitDone;
}
