/*
 * Reads standard input in chunks, cuts them into lines and waits for more with poll until a
 * deadline. The signal handler sets a flag and writes a byte to a pipe that the wait polls too, so
 * a signal that lands just before poll still wakes it; watch_interrupts opens that pipe. The flags
 * of a resize and a continue are cleared when taken, while the interrupt flag stays set.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>

#include "console/line_input.h"
#include "console/posix_wait.h"
#include "core/access_code_rules.h"

namespace ilvea {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};  // written by the signal handler, read by the waits

void on_signal(int signal) {
  // The handler may run between a failed call and the check of its errno, which write could
  // change.
  const int saved = errno;
  if (signal == SIGWINCH) {
    g_resized = 1;
  } else if (signal == SIGCONT) {
    g_continued = 1;
  } else {
    g_interrupted = 1;
  }
  const char byte = 0;
  if (g_wake[1] >= 0) (void)!write(g_wake[1], &byte, 1);
  errno = saved;
}

class PipeInput final : public LineSource {
 public:
  explicit PipeInput(std::function<void()> before_wait) : before_wait_(std::move(before_wait)) {}

  Result next(std::string* line, std::chrono::steady_clock::time_point deadline) override {
    for (;;) {
      // Lines already fed go out before an interrupt is seen, and before_wait_ runs only when none
      // of them is left.
      if (splitter_.take(line)) return Result::kLine;
      if (ended_) return splitter_.take_rest(line) ? Result::kLine : Result::kEnd;
      if (interrupted()) return Result::kInterrupted;
      if (before_wait_) before_wait_();
      const Wait wait = wait_for_input(STDIN_FILENO, deadline);
      if (wait == Wait::kTimeout) return Result::kTimeout;
      if (wait == Wait::kWoken) continue;
      char chunk[kChunk];
      const ssize_t size = read(STDIN_FILENO, chunk, sizeof chunk);
      if (size > 0) {
        splitter_.feed(std::string_view(chunk, static_cast<std::size_t>(size)));
        wipe_bytes(chunk, static_cast<std::size_t>(size));  // it may have held the access code
      } else if (size == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended_ = true;
      }
    }
  }

 private:
  std::function<void()> before_wait_;
  LineSplitter splitter_;
  bool ended_ = false;
};

}  // namespace

Wait wait_for_input(int fd, std::chrono::steady_clock::time_point deadline) {
  // Rounded up: with 0.4 ms left poll waits 1 ms, where rounding down to 0 would report the
  // timeout early.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return Wait::kTimeout;
  // Until watch_interrupts has opened the pipe its end is -1, which poll ignores.
  pollfd fds[2] = {{fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  const int timeout = left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
  const int ready = poll(fds, 2, timeout);
  if (ready < 0) return Wait::kWoken;  // EINTR: a signal came
  if (ready == 0) return Wait::kTimeout;
  // The pipe goes first: input that is ready too stays unread, and the next poll finds it. Several
  // signals may have left a byte each, so one wake drains them all.
  if (fds[1].revents != 0) {
    char bytes[64];
    while (read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
    return Wait::kWoken;
  }
  return Wait::kReady;
}

bool take_resize() {
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

bool take_continued() {
  const bool continued = g_continued != 0;
  g_continued = 0;
  return continued;
}

std::unique_ptr<LineSource> standard_input(std::function<void()> before_wait) {
  return std::make_unique<PipeInput>(std::move(before_wait));
}

void watch_interrupts() {
  if (g_wake[0] < 0 && pipe(g_wake) == 0) {
    // Without O_NONBLOCK the draining read would block on the emptied pipe, and the handler's
    // write on a full one.
    for (const int fd : g_wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (const int fd : g_wake) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // An interrupt (Ctrl-C, Ctrl-\, SIGTERM) breaks off a read that waits (the
  // hidden code prompt); a new terminal size or the end of a stop (Ctrl-Z,
  // then fg) only wakes the waits, and interrupts nothing else (the voice).
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM}) sigaction(signal, &action, nullptr);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGWINCH, SIGCONT}) sigaction(signal, &action, nullptr);
}

bool interrupted() { return g_interrupted != 0; }

}  // namespace ilvea
