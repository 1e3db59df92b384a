// Waiting for standard input on POSIX systems, woken by the signals that
// watch_interrupts() catches.
#pragma once

#include <chrono>

namespace ilvea {

enum class Wait { kReady, kTimeout, kWoken };
/// Waits until `fd` can be read, `deadline` has come or a signal was caught.
Wait wait_for_input(int fd, std::chrono::steady_clock::time_point deadline);
/// True once after the terminal has changed its size (SIGWINCH).
bool take_resize();
/// True once after the program went on from a stop (SIGCONT).
bool take_continued();

}  // namespace ilvea
