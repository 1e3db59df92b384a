#include "console/console_session.h"

#include <cstdio>
#include <iostream>
#include <thread>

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

ConsoleSession::ConsoleSession(Engine& engine, ConsoleUi& ui, bool real_clock)
    : engine_(engine),
      ui_(ui),
      real_clock_(real_clock),
      next_tick_(std::chrono::steady_clock::now() + kTickInterval) {
  ui_.set_yield_hook([this] { tick_when_due(); });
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

void ConsoleSession::handle(const std::string& line) { handle_line(engine_, ui_, line); }

}  // namespace ilvea
