/*
 * Reads the arguments from left to right into a Parsed, which carries either options to run with
 * or a text and an exit status. The first bad argument, --help or --version ends the reading at
 * once, so nothing after it is looked at. Nothing is printed here: the caller shows the texts and
 * acts on the status. Texts about the command line are UTF-8, while the message for a failed start
 * is Windows-1252 and has to be converted before a UTF-8 output shows it.
 */
#include "app/command_line.h"

#include <array>

#include "platform/app_folder.h"

namespace ilvea {
namespace {

constexpr std::string_view kDirOption = "--dir";
constexpr std::string_view kClockOption = "--clock";

std::string usage(const Program& program) {
  std::string text = std::string("uso: ") + program.name + " [--dir CARTELLA] [--clock HH:MM:SS]";
  if (program.takes_set_access_code) text += " [--set-access-code]";
  text += " [--help] [--version]\n";
  return text;
}

std::string help(const Program& program) {
  std::string text = usage(program) + program.description +
                     "\n\n"
                     "  --dir CARTELLA     la cartella dei dati (replicante.txt, voc.ilvea.txt,\n"
                     "                     IlveaLOG.txt, ilvea.ini, dimenticate.txt); senza,\n"
                     "                     quella del programma se contiene replicante.txt,\n"
                     "                     altrimenti la cartella dei dati dell'utente\n"
                     "  --clock HH:MM:SS   l'orologio resta fermo a quest'ora\n";
  if (program.takes_set_access_code) {
    text +=
        "  --set-access-code  legge un nuovo codice di accesso dallo standard input e ne\n"
        "                     salva l'hash in ilvea.ini\n";
  }
  text +=
      "  --help             mostra questo aiuto\n"
      "  --version          mostra la versione\n";
  return text;
}

// Starts from a fresh Parsed, so options read before the mistake are dropped with it.
Parsed bad_usage(const Program& program, const std::string& why) {
  Parsed parsed;
  parsed.exit = kExitBadUsage;
  parsed.error = std::string(program.name) + ": " + why + "\n" + usage(program) + "Prova \"" +
                 program.name + " --help\".\n";
  return parsed;
}

}  // namespace

std::optional<TimeOfDay> parse_clock(std::string_view text) {
  // The length test comes first and keeps every index below in range; the last one read is 7.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  std::array<int, 3> fields{};
  // Field i has its digits at 3*i and 3*i+1: in "07:45:09" field 1 reads '4' and '5' at 3 and 4
  // and gives 45.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const char tens = text[3 * i];
    const char ones = text[3 * i + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
    fields[i] = (tens - '0') * 10 + (ones - '0');
  }
  // The digits alone would allow up to 99. Both "24:00:00" and a leap second such as "23:59:60"
  // are refused.
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return TimeOfDay{fields[0], fields[1], fields[2]};
}

std::string_view program_version() { return ILVEA_VERSION; }

Parsed parse_command_line(const Program& program, const std::vector<std::string>& arguments) {
  Parsed parsed;
  bool options_end = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // No program takes plain arguments, so an empty one, a lone "-" and whatever follows "--" are
    // all refused.
    if (options_end || argument.size() < 2 || argument[0] != '-') {
      return bad_usage(program, "argomento non valido: " + argument);
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    // "--name=value" or "--name value" for the options that take a value.
    const std::size_t equals = argument.find('=');
    // Without '=' the position is npos and substr takes the whole argument. Only the first '='
    // splits: "--dir=a=b" gives the value "a=b".
    const std::string name = argument.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = argument.substr(equals + 1);
    const bool takes_value = name == kDirOption || name == kClockOption;
    if (takes_value && !value) {
      if (i + 1 == arguments.size()) return bad_usage(program, "manca il valore di " + name);
      // Takes the next argument as it stands, even one that begins with '-', and moves i past it
      // so that the loop does not read it as an option.
      value = arguments[++i];
    } else if (!takes_value && value) {
      return bad_usage(program, "l'opzione " + name + " non prende valori");
    }

    if (name == kDirOption) {
      // "--dir=" has a value, though an empty one, so it passes the check for a missing value and
      // is caught here.
      if (value->empty()) return bad_usage(program, "la cartella di --dir \xC3\xA8 vuota");
      parsed.options.dir = path_from_utf8(*value);
    } else if (name == kClockOption) {
      // A repeated option replaces the earlier value, but each value must be valid in its turn.
      parsed.options.clock = parse_clock(*value);
      if (!parsed.options.clock) {
        return bad_usage(program, "ora non valida per --clock: " + *value + " (HH:MM:SS)");
      }
    } else if (name == "--set-access-code" && program.takes_set_access_code) {
      parsed.options.set_access_code = true;
    } else if (name == "--help" || name == "-h") {
      parsed.exit = kExitDone;
      parsed.out = help(program);
      return parsed;
    } else if (name == "--version") {
      parsed.exit = kExitDone;
      parsed.out = std::string(program.name) + " " + std::string(program_version()) + "\n";
      return parsed;
    } else {
      return bad_usage(program, "opzione sconosciuta: " + name);
    }
  }
  return parsed;
}

std::string cannot_start_message(const Status& status) {
  std::string text = "Ilvea non pu\xF2 partire: " + status.message() + ".";
  if (status.is_not_found()) text += " Il file deve esistere (anche vuoto).";
  return text;
}

}  // namespace ilvea
