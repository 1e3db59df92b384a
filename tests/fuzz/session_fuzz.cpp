// A whole session: lines, window commands and failures, some of them arriving
// while an output is under way, so that the engine's queue is fuzzed too.
//
// The input is the knowledge file's bytes, a NUL byte and a script of one event
// a line. A line that begins with "/" is a command (those of the terminal front
// end, and "/fail knowledge|names|log|read|relay|next N|none"); "//" sends a chat
// line that begins with "/"; any other line is a chat line. An event that begins
// with ">" arrives during the next output, at one of its yields.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "checked_host.h"
#include "core/engine.h"

namespace {

using ilvea::AppFile;
using ilvea::Status;

const Status kFaults[] = {Status::IoError("No space left on device"),
                          Status::IoError("Permission denied"),
                          Status::IoError("Input/output error")};

int number(std::string_view text, int largest) {
  int n = 1;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n < 0 ? 0 : (n > largest ? largest : n);
}

class Session {
 public:
  explicit Session(std::string_view knowledge, int hour) {
    host_.attach(engine_);
    host_.files[AppFile::kKnowledge] = std::string(knowledge);
    host_.clock.hour = hour;
    host_.on_yield = [this] {
      if (during_.empty()) return;
      const std::string event = std::move(during_.front());
      during_.pop_front();
      run(event);
    };
    if (!engine_.start_up("/app").ok()) std::abort();
  }

  void play(std::string_view script) {
    while (!script.empty()) {
      const std::size_t end = script.find('\n');
      const std::string_view event = script.substr(0, end);
      script = end == std::string_view::npos ? "" : script.substr(end + 1);
      if (!event.empty() && event[0] == '>') {
        during_.emplace_back(event.substr(1));
        continue;
      }
      run(event);
      host_.check_idle();
    }
    while (!during_.empty()) {
      const std::string event = std::move(during_.front());
      during_.pop_front();
      run(event);
      host_.check_idle();
    }
    // Nothing the user submitted is lost, however it was queued.
    if (!engine_.ended() && host_.echoes != submitted_) std::abort();
  }

  ilvea::testing::CheckedHost& host() { return host_; }

 private:
  void run(std::string_view event) {
    if (event.size() < 2 || event[0] != '/' || event[1] == '/') {
      engine_.submit(std::string(event.substr(event.size() >= 2 && event[0] == '/' ? 1 : 0)));
      ++submitted_;
      return;
    }
    const std::size_t blank = event.find(' ');
    const std::string_view name = event.substr(0, blank);
    const std::string_view argument =
        blank == std::string_view::npos ? "" : event.substr(blank + 1);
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
    } else if (name == "/tick") {
      for (int i = number(argument, 100); i > 0; --i) engine_.tick();
    } else if (name == "/bot") {
      bot(argument);
    } else if (name == "/fail") {
      fail(argument);
    } else {
      engine_.submit(std::string(event));
      ++submitted_;
    }
  }

  void bot(std::string_view argument) {
    if (argument == "attiva") engine_.bot_on();
    if (argument == "disattiva") engine_.bot_off();
    if (argument == "saluta") engine_.bot_greet();
    if (argument == "offendi") engine_.bot_insult();
    if (argument == "mirc") engine_.bot_mirc_notice();
    if (argument == "disconnetti") engine_.bot_disconnect();
  }

  void fail(std::string_view argument) {
    if (argument == "knowledge") host_.fail_appends[AppFile::kKnowledge] = true;
    if (argument == "names") host_.fail_appends[AppFile::kNames] = true;
    if (argument == "log") host_.fail_appends[AppFile::kLog] = true;
    if (argument == "read") host_.fail_reads = true;
    if (argument == "relay") host_.fail_relays = true;
    if (argument.substr(0, 5) == "next ") {
      const int n = number(argument.substr(5), 1000);
      host_.fail_at = host_.operations + n;
      host_.fault = kFaults[n % 3];
    }
    if (argument == "none") {
      host_.fail_appends.clear();
      host_.fail_reads = false;
      host_.fail_relays = false;
      host_.fail_at = -1;
    }
  }

  ilvea::testing::CheckedHost host_;
  ilvea::Engine engine_{host_};
  std::deque<std::string> during_;
  long submitted_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  Session session(nul == std::string_view::npos ? "" : input.substr(0, nul),
                  static_cast<int>(size % 24));
  // Every fragment comes from the input's bytes: without a "v" none can read
  // "file log salvato", so that line is then surely a confirmation.
  session.host().strict_log_confirmation = input.find('v') == std::string_view::npos;
  session.play(nul == std::string_view::npos ? input : input.substr(nul + 1));
  return 0;
}
