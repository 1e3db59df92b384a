// ilvea-console: Ilvea in a terminal.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "console/console_host.h"
#include "console/console_session.h"
#include "core/engine.h"
#include "core/text.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"
#include "platform/irc_link.h"
#include "platform/settings.h"
#include "platform/voice.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

constexpr char kUsage[] =
    "uso: ilvea-console [--dir CARTELLA] [--clock HH:MM:SS] [--set-access-code]\n"
    "  --dir CARTELLA     la cartella dell'applicazione (predefinita: quella del programma)\n"
    "  --clock HH:MM:SS   l'orologio resta fermo a quest'ora; il timer avanza solo con /tick\n"
    "  --set-access-code  legge un nuovo codice di accesso dallo standard input e ne salva "
    "l'hash\n";

struct Options {
  std::filesystem::path folder;
  std::optional<ilvea::TimeOfDay> clock;
  bool set_access_code = false;
};

std::optional<ilvea::TimeOfDay> parse_clock(const std::string& text) {
  int hour = 0, minute = 0, second = 0;
  char end = 0;
  if (text.size() != 8 ||
      std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) {
    return std::nullopt;
  }
  if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  return ilvea::TimeOfDay{hour, minute, second};
}

// Returns false, having said why, when the arguments are not understood.
bool parse_options(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--dir" && has_value) {
      options->folder = argv[++i];
    } else if (argument == "--clock" && has_value) {
      options->clock = parse_clock(argv[++i]);
      if (!options->clock) {
        std::fprintf(stderr, "ilvea: ora non valida per --clock: %s (HH:MM:SS)\n", argv[i]);
        return false;
      }
    } else if (argument == "--set-access-code") {
      options->set_access_code = true;
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "ilvea: argomento non valido: %s\n%s", argument.c_str(), kUsage);
      return false;
    }
  }
  if (options->folder.empty()) options->folder = ilvea::program_folder();
  return true;
}

// The transcript is UTF-8 with CR LF line ends of its own: a Windows console
// takes the UTF-8 as it is, and standard output adds no second CR.
void prepare_streams() {
#if defined(_WIN32)
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

int set_access_code(const std::filesystem::path& folder) {
  std::string code;
  std::getline(std::cin, code);
  if (!code.empty() && code.back() == '\r') code.pop_back();
  const ilvea::Status status = ilvea::AccessCode::store(folder, ilvea::utf8_to_cp1252(code));
  if (!status.ok()) {
    std::fprintf(stderr, "ilvea: codice di accesso non cambiato: %s\n",
                 ilvea::cp1252_to_utf8(status.message()).c_str());
    return 1;
  }
  std::printf("codice di accesso cambiato: il suo hash \xC3\xA8 in %s\n",
              ilvea::Settings::file_in(folder).string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");
  prepare_streams();
  Options options;
  if (!parse_options(argc, argv, &options)) return 2;
  if (options.set_access_code) return set_access_code(options.folder);

  ilvea::Settings settings;
  const ilvea::Status loaded =
      ilvea::Settings::load(ilvea::Settings::file_in(options.folder), &settings);
  if (!loaded.ok()) {
    std::fprintf(stderr, "ilvea: %s\n", ilvea::cp1252_to_utf8(loaded.message()).c_str());
  }
  // Settings that cannot be read may hold a code of the user's own: then no
  // code unlocks the bot menu, rather than the public default.
  std::string code_problem;
  ilvea::AccessCode access_code = loaded.ok()
                                      ? ilvea::AccessCode::from_settings(settings, &code_problem)
                                      : ilvea::AccessCode::locked();
  if (!code_problem.empty()) {
    std::fprintf(stderr, "ilvea: %s\n", ilvea::cp1252_to_utf8(code_problem).c_str());
  }
  ilvea::ConsoleHost host(ilvea::AppFolder(options.folder), std::move(access_code),
                          ilvea::make_voice(options.folder, settings),
                          ilvea::make_irc_link(settings), options.clock);
  ilvea::Engine engine(host);
  ilvea::ConsoleSession session(engine, host, !options.clock.has_value());

  const ilvea::Status started = engine.start_up(options.folder.string());
  if (!started.ok()) {
    host.report_error("Ilvea non pu\xF2 partire: " + started.message() +
                      ". Il file deve esistere (anche vuoto).");
    return 1;
  }
  ilvea::LineReader input;
  session.run(input);
  return 0;
}
