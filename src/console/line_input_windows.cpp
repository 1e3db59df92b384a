#include <io.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "console/line_input.h"
#include "core/access_code_rules.h"

namespace ilvea {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kQueued = 16;  // lines read ahead at most

std::atomic<bool> g_interrupted{false};

// Lines of standard input, read by a thread of their own (a Windows pipe or
// console cannot be waited on with a deadline). The thread stops reading while
// kQueued lines wait, and may outlive the input: it blocks in a read that only
// the end of the process interrupts. A console is read only once a line is
// asked for: the console edits the line from where its read began, which is
// then after everything Ilvea has said and the prompt.
class ThreadInput final : public LineSource {
 public:
  ThreadInput(bool console, std::function<void()> before_wait)
      : before_wait_(std::move(before_wait)) {
    shared_->on_demand = console;
    std::thread(read_all, shared_).detach();
  }

  Result next(std::string* line, std::chrono::steady_clock::time_point deadline) override {
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    if (before_wait_ && shared.lines.empty() && !shared.end) {
      lock.unlock();
      before_wait_();
      lock.lock();
    }
    shared.wanted = true;
    shared.changed.notify_all();
    shared.changed.wait_until(lock, deadline, [&] {
      return !shared.lines.empty() || shared.end || g_interrupted.load();
    });
    if (g_interrupted.load()) return Result::kInterrupted;
    if (!shared.lines.empty()) {
      line->swap(shared.lines.front());
      wipe_text(&shared.lines.front());
      shared.lines.pop_front();
      shared.changed.notify_all();
      return Result::kLine;
    }
    return shared.end ? Result::kEnd : Result::kTimeout;
  }

  static void wake_all() {
    if (const auto shared = current().lock()) {
      std::lock_guard lock(shared->mutex);
      shared->changed.notify_all();
    }
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool end = false;
    bool on_demand = false;  // read only while a line is wanted
    bool wanted = false;     // the session waits for a line
  };

  static std::weak_ptr<Shared>& current() {
    static std::weak_ptr<Shared> shared;
    return shared;
  }

  static void read_all(const std::shared_ptr<Shared>& shared) {
    LineSplitter splitter;
    char chunk[kChunk];
    std::string line;
    for (;;) {
      if (shared->on_demand) {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->wanted; });
      }
      const int size = _read(0, chunk, sizeof chunk);
      if (size <= 0) break;
      splitter.feed(std::string_view(chunk, static_cast<std::size_t>(size)));
      wipe_bytes(chunk, static_cast<std::size_t>(size));  // it may have held the access code
      while (splitter.take(&line)) push(*shared, &line);
    }
    if (splitter.take_rest(&line)) push(*shared, &line);
    std::lock_guard lock(shared->mutex);
    shared->end = true;
    shared->changed.notify_all();
  }

  // Lines are swapped from one string to the next, never moved: a moved short
  // text leaves its bytes behind, and a line may be the access code.
  static void push(Shared& shared, std::string* line) {
    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return shared.lines.size() < kQueued; });
    shared.lines.emplace_back().swap(*line);
    shared.wanted = false;
    shared.changed.notify_all();
  }

  std::function<void()> before_wait_;  // runs when no line is at hand
  std::shared_ptr<Shared> shared_ = make_current();

  static std::shared_ptr<Shared> make_current() {
    auto shared = std::make_shared<Shared>();
    current() = shared;
    return shared;
  }
};

BOOL WINAPI on_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_interrupted = true;
  ThreadInput::wake_all();
  return TRUE;
}

}  // namespace

std::unique_ptr<LineSource> standard_input(std::function<void()> before_wait) {
  DWORD mode = 0;
  return std::make_unique<ThreadInput>(GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0,
                                       std::move(before_wait));
}

void watch_interrupts() { SetConsoleCtrlHandler(on_control, TRUE); }

bool interrupted() { return g_interrupted.load(); }

}  // namespace ilvea
