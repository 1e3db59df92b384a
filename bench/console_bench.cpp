// Times the real terminal program over a knowledge folder, as a user meets it:
// the start-up until "Ilvea connected", the first line after it, then COUNT
// copies of LINE typed in one go, each measured until the reply to a closing
// "che fai?" arrives. Prints "key=value" lines: startup_ms, first_line_ms,
// per_line_us, peak_kib (of the program), read_ms (one read of the knowledge
// file) and fsync_us (one append and fsync of a line in the folder).
//
//   console_bench PROGRAM FOLDER COUNT LINE
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "console_bench: %s\n", what.c_str());
  std::exit(1);
}

// The program's output, read until a text has arrived.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  /// Reads until `text` arrives next, and drops what came up to it.
  void wait_for(const std::string& text) {
    for (;;) {
      const std::size_t at = got_.find(text);
      if (at != std::string::npos) {
        got_.erase(0, at + text.size());
        return;
      }
      // Only the end that may begin the text is kept.
      if (got_.size() > text.size()) got_.erase(0, got_.size() - text.size());
      char buffer[1 << 16];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) fail("the program ended before saying \"" + text + "\"");
      got_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string got_;
};

void write_all(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0) fail("cannot write to the program");
    at += static_cast<std::size_t>(n);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double read_once_ms(const std::string& path) {
  std::vector<double> times;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) fail("no knowledge file at " + path);
  std::string buffer(static_cast<std::size_t>(info.st_size) + 1, '\0');
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t got = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0;) {
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    times.push_back(ms_since(start));
  }
  return median(times);
}

double fsync_us(const std::string& folder) {
  const std::string path = folder + "/fsync.probe";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0600);
  if (fd < 0) fail("cannot write in " + folder);
  std::vector<double> times;
  for (int i = 0; i < 21; ++i) {
    const auto start = Clock::now();
    write_all(fd, "il cielo \xE8 grigio  . \r\n");
    ::fsync(fd);
    times.push_back(ms_since(start) * 1000);
  }
  ::close(fd);
  ::unlink(path.c_str());
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: console_bench PROGRAM FOLDER COUNT LINE\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string folder = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  const std::string line = argv[4];
  const std::string sentinel = "che fai?\n";
  const std::string reply = "parlo con te";
  ::signal(SIGPIPE, SIG_IGN);

  const double read_ms = read_once_ms(folder + "/replicante.txt");
  const double fsync = fsync_us(folder);

  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) fail("no pipes");
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) fail("cannot start the program");
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::execl(program.c_str(), program.c_str(), "--dir", folder.c_str(), "--clock", "15:00:00",
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  Output output(from_child[0]);

  output.wait_for("Ilvea connected");
  const double startup_ms = ms_since(start);

  auto at = Clock::now();
  write_all(to_child[1], line + "\n" + sentinel);
  output.wait_for(reply);
  const double first_line_ms = ms_since(at);

  // Written from a thread of its own, so that a long output cannot fill the pipe
  // back while this one still writes.
  std::string lines;
  for (long i = 0; i < count; ++i) lines += line + "\n";
  at = Clock::now();
  std::thread writer([&] { write_all(to_child[1], lines + sentinel); });
  output.wait_for(reply);
  const double per_line_us = ms_since(at) * 1000 / static_cast<double>(count);
  writer.join();

  ::close(to_child[1]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) fail("lost the program");
  std::printf("startup_ms=%.2f\nfirst_line_ms=%.3f\nper_line_us=%.2f\npeak_kib=%ld\n", startup_ms,
              first_line_ms, per_line_us, usage.ru_maxrss);
  std::printf("read_ms=%.2f\nfsync_us=%.1f\n", read_ms, fsync);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
