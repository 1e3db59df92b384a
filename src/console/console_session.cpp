#include "console/console_session.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <thread>

#include "core/messages.h"
#include "core/text.h"

namespace ilvea {
namespace {

constexpr std::chrono::milliseconds kTickInterval(2000);

}  // namespace

LineReader::LineReader() { std::thread(read_all, shared_).detach(); }

void LineReader::read_all(const std::shared_ptr<Shared>& shared) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A lone CR ends a line too, as in the knowledge file: no chat line holds
    // one, so none is learned that would read back as two.
    std::lock_guard lock(shared->mutex);
    std::size_t start = 0;
    for (std::size_t cr; (cr = line.find('\r', start)) != std::string::npos; start = cr + 1) {
      shared->lines.push_back(line.substr(start, cr - start));
    }
    shared->lines.push_back(line.substr(start));
    shared->ready.notify_one();
  }
  std::lock_guard lock(shared->mutex);
  shared->end = true;
  shared->ready.notify_one();
}

LineReader::Result LineReader::next(std::string* line,
                                    std::chrono::steady_clock::time_point deadline) {
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  shared.ready.wait_until(lock, deadline, [&] { return !shared.lines.empty() || shared.end; });
  if (!shared.lines.empty()) {
    *line = std::move(shared.lines.front());
    shared.lines.pop_front();
    return Result::kLine;
  }
  return shared.end ? Result::kEnd : Result::kTimeout;
}

ConsoleSession::ConsoleSession(Engine& engine, ConsoleHost& host, bool real_clock)
    : engine_(engine),
      host_(host),
      real_clock_(real_clock),
      next_tick_(std::chrono::steady_clock::now() + kTickInterval) {
  host_.set_yield_hook([this] { tick_when_due(); });
}

void ConsoleSession::tick_when_due() {
  if (!real_clock_) return;
  const auto now = std::chrono::steady_clock::now();
  while (now >= next_tick_ && !engine_.ended()) {
    next_tick_ += kTickInterval;
    engine_.tick();
  }
}

void ConsoleSession::run(LineReader& input) {
  while (!engine_.ended()) {
    const auto deadline =
        real_clock_ ? next_tick_ : std::chrono::steady_clock::now() + std::chrono::hours(24);
    std::string line;
    const LineReader::Result result = input.next(&line, deadline);
    if (result == LineReader::Result::kEnd) break;
    if (result == LineReader::Result::kLine) handle(line);
    tick_when_due();
  }
  std::fflush(stdout);
}

void ConsoleSession::handle(const std::string& line) {
  if (line.size() >= 2 && line[0] == '/' && line[1] == '/') {
    engine_.submit(utf8_to_cp1252(std::string_view(line).substr(1)));
  } else if (!line.empty() && line[0] == '/') {
    command(line);
  } else {
    engine_.submit(utf8_to_cp1252(line));
  }
}

void ConsoleSession::command(const std::string& line) {
  const auto blank = line.find(' ');
  const std::string name = line.substr(0, blank);
  const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
  if (name == "/nuova") {
    engine_.new_chat();
  } else if (name == "/salva") {
    engine_.save_log();
  } else if (name == "/esci") {
    engine_.quit();
  } else if (name == "/parla") {
    engine_.toggle_voice();
  } else if (name == "/assimila") {
    engine_.toggle_assimilation();
  } else if (name == "/istruzioni") {
    host_.show_message(help_text());
  } else if (name == "/versione") {
    host_.show_message(version_message());
  } else if (name == "/tick") {
    int count = 1;
    if (!argument.empty()) {
      const auto [end, error] =
          std::from_chars(argument.data(), argument.data() + argument.size(), count);
      if (error != std::errc() || end != argument.data() + argument.size() || count < 1) {
        host_.notice("/tick vuole un numero intero positivo di scatti: " + argument);
        return;
      }
    }
    for (int i = 0; i < count && !engine_.ended(); ++i) engine_.tick();
  } else if (name == "/bot") {
    bot_command(argument);
  } else {
    host_.notice("comando sconosciuto: " + name +
                 " (comandi: /nuova /salva /esci /parla /assimila /istruzioni /versione /tick "
                 "/bot; // all'inizio scrive una riga che comincia con /)");
  }
}

void ConsoleSession::bot_command(const std::string& argument) {
  if (!engine_.bot_menu_enabled()) {
    host_.notice("il menu mIRCBot \xC3\xA8 bloccato: scrivi prima il codice di accesso");
    return;
  }
  if (argument == "attiva") {
    engine_.bot_on();
  } else if (argument == "disattiva") {
    engine_.bot_off();
  } else if (argument == "saluta") {
    engine_.bot_greet();
  } else if (argument == "offendi") {
    engine_.bot_insult();
  } else if (argument == "mirc") {
    engine_.bot_mirc_notice();
  } else if (argument == "disconnetti") {
    engine_.bot_disconnect();
  } else {
    host_.notice("comando /bot sconosciuto: \"" + argument +
                 "\" (attiva, disattiva, saluta, offendi, mirc, disconnetti)");
  }
}

}  // namespace ilvea
