// A whole session: lines, window commands and failures, some of them arriving
// while an output is under way, so that the engine's queue is fuzzed too.
//
// The input is the knowledge file's bytes, a NUL byte and a script of one event
// a line: "/fail knowledge|names|log|read|relay|next N|none" sets the failures;
// any other line goes to the terminal front end's own line handling (its
// commands, "//", chat lines). An event that begins with ">" arrives during the
// next output, at one of its yields.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "checked_world.h"
#include "console/console_commands.h"
#include "console/knowledge_commands.h"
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
    world_.attach(engine_);
    world_.env.files[AppFile::kKnowledge] = std::string(knowledge);
    world_.env.clock.hour = hour;
    world_.ui.on_yield = [this] {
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
      world_.check_idle();
    }
    while (!during_.empty()) {
      const std::string event = std::move(during_.front());
      during_.pop_front();
      run(event);
      world_.check_idle();
    }
    // Nothing the user submitted is lost, however it was queued.
    if (!engine_.ended() && world_.echoes != submitted_) std::abort();
  }

  ilvea::testing::CheckedWorld& world() { return world_; }

 private:
  void run(std::string_view event) {
    if (event.substr(0, 6) == "/fail ") {
      fail(event.substr(6));
    } else if (ilvea::handle_line(engine_, quiet_, knowledge_commands_, event)) {
      ++submitted_;
    }
  }

  void fail(std::string_view argument) {
    if (argument == "knowledge") world_.faults.fail_appends[AppFile::kKnowledge] = true;
    if (argument == "names") world_.faults.fail_appends[AppFile::kNames] = true;
    if (argument == "log") world_.faults.fail_appends[AppFile::kLog] = true;
    if (argument == "read") world_.faults.fail_reads = true;
    if (argument == "relay") world_.faults.fail_relays = true;
    if (argument.substr(0, 5) == "next ") {
      const int n = number(argument.substr(5), 1000);
      world_.faults.fail_at = world_.faults.operations + n;
      world_.faults.fault = kFaults[n % 3];
    }
    if (argument == "none") {
      world_.faults.fail_appends.clear();
      world_.faults.fail_reads = false;
      world_.faults.fail_relays = false;
      world_.faults.fail_at = -1;
    }
  }

  // The commands' own messages are no part of what is checked.
  struct Quiet : ilvea::CommandOutput {
    void show_message(std::string_view) override {}
    void notice(std::string_view) override {}
  };

  ilvea::testing::CheckedWorld world_;
  ilvea::Engine engine_{world_, world_};
  Quiet quiet_;
  ilvea::KnowledgeCommands knowledge_commands_;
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
  session.world().strict_log_confirmation = input.find('v') == std::string_view::npos;
  session.play(nul == std::string_view::npos ? input : input.substr(nul + 1));
  return 0;
}
