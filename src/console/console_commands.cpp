#include "console/console_commands.h"

#include <charconv>
#include <span>
#include <string>

#include "app/chat_presenter.h"
#include "console/knowledge_commands.h"
#include "core/engine.h"
#include "core/messages.h"
#include "core/text.h"

namespace ilvea {
namespace {

// What the user typed, quoted back in a notice: its controls as blanks, as in
// a chat line, so that the terminal shows the text and obeys no escape.
std::string quoted(std::string_view typed) {
  return cp1252_to_utf8(blank_controls(utf8_to_cp1252(typed)));
}

// The window's commands that the terminal runs by name: the same engine calls.
struct Named {
  std::string_view name;
  Command command;
};
constexpr Named kCommands[] = {
    {"/nuova", Command::kNewChat}, {"/salva", Command::kSaveLog},         {"/esci", Command::kQuit},
    {"/parla", Command::kVoice},   {"/assimila", Command::kAssimilation},
};
constexpr Named kBotCommands[] = {
    {"attiva", Command::kBotOn},       {"disattiva", Command::kBotOff},
    {"saluta", Command::kBotGreet},    {"offendi", Command::kBotInsult},
    {"mirc", Command::kBotMircNotice}, {"disconnetti", Command::kBotDisconnect},
};

// Runs the command named `name` in `table`; false when it names none.
bool run_named(Engine& engine, std::span<const Named> table, std::string_view name) {
  for (const Named& named : table) {
    if (named.name == name) return run_engine_command(engine, named.command);
  }
  return false;
}

void bot_command(Engine& engine, CommandOutput& output, std::string_view argument) {
  if (!engine.bot_menu_enabled()) {
    output.notice("il menu mIRCBot \xC3\xA8 bloccato: scrivi prima il codice di accesso");
    return;
  }
  if (!run_named(engine, kBotCommands, argument)) {
    output.notice("comando /bot sconosciuto: \"" + quoted(argument) +
                  "\" (attiva, disattiva, saluta, offendi, mirc, disconnetti)");
  }
}

void command(Engine& engine, CommandOutput& output, KnowledgeCommands& knowledge,
             std::string_view line) {
  const std::size_t blank = line.find(' ');
  const std::string_view name = line.substr(0, blank);
  const std::string_view argument = blank == std::string_view::npos ? "" : line.substr(blank + 1);
  if (run_named(engine, kCommands, name)) return;
  if (name == "/istruzioni") {
    output.show_message(help_text());
  } else if (name == "/versione") {
    output.show_message(version_message());
  } else if (name == "/tick") {
    int count = 1;
    if (!argument.empty()) {
      const auto [end, error] =
          std::from_chars(argument.data(), argument.data() + argument.size(), count);
      if (error != std::errc() || end != argument.data() + argument.size() || count < 1) {
        output.notice("/tick vuole un numero intero positivo di scatti: " + quoted(argument));
        return;
      }
    }
    for (int i = 0; i < count && !engine.ended(); ++i) engine.tick();
  } else if (name == "/bot") {
    bot_command(engine, output, argument);
  } else if (knowledge.run(engine, output, name, argument)) {
    return;
  } else {
    output.notice("comando sconosciuto: " + quoted(name) +
                  " (comandi: /nuova /salva /esci /parla /assimila /istruzioni /versione /tick "
                  "/bot /sai /dimentica /annulla /dimenticati /ripristina; // all'inizio scrive "
                  "una riga che comincia con /)");
  }
}

}  // namespace

bool is_chat_line(std::string_view line) {
  return line.empty() || line[0] != '/' || (line.size() >= 2 && line[1] == '/');
}

bool handle_line(Engine& engine, CommandOutput& output, KnowledgeCommands& knowledge,
                 std::string_view line) {
  if (!is_chat_line(line)) {
    command(engine, output, knowledge, line);
    return false;
  }
  engine.submit(utf8_to_cp1252(line.starts_with("//") ? line.substr(1) : line));
  return true;
}

}  // namespace ilvea
