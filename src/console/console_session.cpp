#include "console/console_session.h"

#include <cstdio>
#include <unordered_set>

#include "core/access_code_rules.h"
#include "core/text.h"

namespace ilvea {
namespace {

constexpr std::chrono::milliseconds kTickInterval(2000);

}  // namespace

ConsoleSession::ConsoleSession(Engine& engine, ConsoleUi& ui, bool real_clock)
    : engine_(engine),
      ui_(ui),
      real_clock_(real_clock),
      next_tick_(std::chrono::steady_clock::now() + kTickInterval) {
  ui_.set_yield_hook([this] {
    // An interrupt ends even a line under way, as the window's close box does.
    if (interrupted()) engine_.quit();
    tick_when_due();
  });
}

void ConsoleSession::tick_when_due() {
  if (!real_clock_) return;
  const auto now = std::chrono::steady_clock::now();
  while (now >= next_tick_ && !engine_.ended()) {
    next_tick_ += kTickInterval;
    engine_.tick();
  }
}

void ConsoleSession::forget_typed(LineSource& input) {
  const std::vector<ForgottenLine>& forgotten = engine_.forgotten();
  std::vector<LineKey> keys;
  for (const ForgottenLine& line : forgotten) keys.push_back(line.key);
  if (keys == forgotten_seen_) return;
  forgotten_seen_ = std::move(keys);
  std::unordered_set<std::string> gone;
  for (const ForgottenLine& line : forgotten) gone.insert(line.text);
  // A statement is learned with its blank and " . ", a line in assimilation mode with " . ".
  // A chat line typed with "//" in front was sent with one "/".
  input.forget_lines([&](std::string_view typed) {
    if (!is_chat_line(typed)) return false;
    const std::string line = utf8_to_cp1252(typed.starts_with("//") ? typed.substr(1) : typed);
    return gone.count(line + "  . ") != 0 || gone.count(line + " . ") != 0;
  });
}

void ConsoleSession::run(LineSource& input) {
  forget_typed(input);
  while (!engine_.ended()) {
    const auto deadline =
        real_clock_ ? next_tick_ : std::chrono::steady_clock::now() + std::chrono::hours(24);
    if (!input.draws_prompt()) ui_.output().draw_prompt();
    std::string line;
    const LineSource::Result result = input.next(&line, deadline);
    if (result == LineSource::Result::kEnd) break;
    if (result == LineSource::Result::kInterrupted) engine_.quit();
    if (result == LineSource::Result::kLine) {
      ui_.output().line_entered();
      // The access code is never kept for recall, nor left in memory.
      if (handle(line)) {
        input.remember(line);
      } else {
        wipe_text(&line);
      }
      forget_typed(input);
    }
    tick_when_due();
  }
  ui_.output().finish();
}

bool ConsoleSession::handle(const std::string& line) {
  const bool chat = is_chat_line(line);
  if (chat) ui_.output().expect_echo();
  handle_line(engine_, ui_, knowledge_commands_, line);
  return !(chat && ui_.output().echo_was_masked(line));
}

}  // namespace ilvea
