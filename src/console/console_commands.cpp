#include "console/console_commands.h"

#include <charconv>
#include <string>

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

void bot_command(Engine& engine, CommandOutput& output, std::string_view argument) {
  if (!engine.bot_menu_enabled()) {
    output.notice("il menu mIRCBot \xC3\xA8 bloccato: scrivi prima il codice di accesso");
    return;
  }
  if (argument == "attiva") {
    engine.bot_on();
  } else if (argument == "disattiva") {
    engine.bot_off();
  } else if (argument == "saluta") {
    engine.bot_greet();
  } else if (argument == "offendi") {
    engine.bot_insult();
  } else if (argument == "mirc") {
    engine.bot_mirc_notice();
  } else if (argument == "disconnetti") {
    engine.bot_disconnect();
  } else {
    output.notice("comando /bot sconosciuto: \"" + quoted(argument) +
                  "\" (attiva, disattiva, saluta, offendi, mirc, disconnetti)");
  }
}

void command(Engine& engine, CommandOutput& output, KnowledgeCommands& knowledge,
             std::string_view line) {
  const std::size_t blank = line.find(' ');
  const std::string_view name = line.substr(0, blank);
  const std::string_view argument = blank == std::string_view::npos ? "" : line.substr(blank + 1);
  if (name == "/nuova") {
    engine.new_chat();
  } else if (name == "/salva") {
    engine.save_log();
  } else if (name == "/esci") {
    engine.quit();
  } else if (name == "/parla") {
    engine.toggle_voice();
  } else if (name == "/assimila") {
    engine.toggle_assimilation();
  } else if (name == "/istruzioni") {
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
