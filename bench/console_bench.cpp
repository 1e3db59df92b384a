// Times the real terminal program over a knowledge folder, as a user meets it:
// the start-up until "Ilvea connected", the first line after it, then for each
// COUNT and LINE, COUNT copies of LINE typed in one go, measured until the
// reply to a closing "che fai?" arrives. Prints "key=value" lines: startup_ms,
// first_line_ms, line1_us, line2_us... (the time of one line), write1_us,
// write2_us... (the floor: one write of the bytes that those lines brought, to
// a pipe read the same way), bytes1, bytes2... (those bytes per line), peak_kib
// (of the program), read_ms (one read of the knowledge file) and fsync_us (one
// append and fsync of a line in the folder).
//
//   console_bench PROGRAM FOLDER COUNT LINE [COUNT LINE]...
//
// A LINE of the form @FILE is the text of FILE, for lines too long to be a
// program argument. A LINE of the form >STATEMENT is a statement that another
// program appends to the knowledge file before each copy of it is typed, one
// copy at a time: each is then learned after an outside append.
//
//   console_bench --stream PROGRAM FOLDER
//
// runs the program on this one's standard input instead, reads all it says,
// and prints peak_kib, out_bytes and seconds.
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
  /// Keeps every byte read from now on in `bytes`; null stops keeping them.
  void keep(std::string* bytes) { kept_ = bytes; }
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
      if (kept_ != nullptr) kept_->append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string got_;
  std::string* kept_ = nullptr;
};

void write_all(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0) fail("cannot write to the program");
    at += static_cast<std::size_t>(n);
  }
}

// The text of a LINE argument.
std::string line_of(const char* argument) {
  if (argument[0] != '@') return argument;
  std::string text;
  const int fd = ::open(argument + 1, O_RDONLY);
  if (fd < 0) fail(std::string("cannot read ") + (argument + 1));
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Appends `text` to the file as another program would.
void append_from_outside(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) fail("cannot append to " + path);
  write_all(fd, text);
  ::close(fd);
}

// The floor of a group of lines: `bytes`, what the program said for them,
// written to a pipe in one write and read as the program's output is, until
// `reply`. In µs.
double write_floor_us(const std::string& bytes, const std::string& reply) {
  int through[2];
  if (::pipe(through) != 0) fail("no pipes");
  const auto start = Clock::now();
  std::thread writer([&] {
    write_all(through[1], bytes);
    ::close(through[1]);
  });
  Output output(through[0]);
  output.wait_for(reply);
  const double us = ms_since(start) * 1000;
  writer.join();
  ::close(through[0]);
  return us;
}

// Runs `program` on this one's standard input and reads all it says.
int stream(const std::string& program, const std::string& folder) {
  int from_child[2];
  if (::pipe(from_child) != 0) fail("no pipes");
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) fail("cannot start the program");
  if (pid == 0) {
    ::dup2(from_child[1], 1);
    ::close(from_child[0]);
    ::execl(program.c_str(), program.c_str(), "--dir", folder.c_str(), "--clock", "15:00:00",
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(from_child[1]);
  std::size_t out = 0;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(from_child[0], buffer, sizeof buffer)) > 0;) {
    out += static_cast<std::size_t>(n);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) fail("lost the program");
  std::printf("peak_kib=%ld\nout_bytes=%zu\nseconds=%.2f\n", usage.ru_maxrss, out,
              ms_since(start) / 1000);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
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

void fsync_times(const std::string& folder, std::vector<double>& times) {
  const std::string path = folder + "/fsync.probe";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0600);
  if (fd < 0) fail("cannot write in " + folder);
  for (int i = 0; i < 21; ++i) {
    const auto start = Clock::now();
    write_all(fd, "il cielo \xE8 grigio  . \r\n");
    ::fsync(fd);
    times.push_back(ms_since(start) * 1000);
  }
  ::close(fd);
  ::unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  if (argc == 4 && std::string(argv[1]) == "--stream") return stream(argv[2], argv[3]);
  if (argc < 5 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: console_bench PROGRAM FOLDER COUNT LINE [COUNT LINE]...\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string folder = argv[2];
  const std::string sentinel = "che fai?\n";
  const std::string reply = "parlo con te";

  const double read_ms = read_once_ms(folder + "/replicante.txt");
  std::vector<double> fsyncs;
  fsync_times(folder, fsyncs);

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
  write_all(to_child[1], line_of(argv[4]) + "\n" + sentinel);
  output.wait_for(reply);
  const double first_line_ms = ms_since(at);

  std::vector<double> per_line_us;
  std::vector<std::string> said;  // what each group of lines brought
  std::vector<long> counts;
  for (int arg = 3; arg + 1 < argc; arg += 2) {
    const long count = std::max(1L, std::strtol(argv[arg], nullptr, 10));
    // Written from a thread of its own, so that a long output cannot fill the
    // pipe back while this one still writes.
    std::string lines;
    const std::string line = line_of(argv[arg + 1]);
    said.emplace_back();
    counts.push_back(count);
    output.keep(&said.back());
    if (line.starts_with('>')) {
      // Another program appends the statement to the knowledge, then it is
      // typed and learned, one at a time.
      const std::string statement = line.substr(1);
      at = Clock::now();
      for (long i = 0; i < count; ++i) {
        append_from_outside(folder + "/replicante.txt", statement + " . \r\n");
        write_all(to_child[1], statement + "\n");
        output.wait_for("capito");
      }
      write_all(to_child[1], sentinel);
      output.wait_for(reply);
      per_line_us.push_back(ms_since(at) * 1000 / static_cast<double>(count));
      output.keep(nullptr);
      continue;
    }
    for (long i = 0; i < count; ++i) lines += line + "\n";
    at = Clock::now();
    std::thread writer([&] { write_all(to_child[1], lines + sentinel); });
    output.wait_for(reply);
    per_line_us.push_back(ms_since(at) * 1000 / static_cast<double>(count));
    writer.join();
    output.keep(nullptr);
  }

  ::close(to_child[1]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) fail("lost the program");
  std::printf("startup_ms=%.2f\nfirst_line_ms=%.3f\npeak_kib=%ld\n", startup_ms, first_line_ms,
              usage.ru_maxrss);
  for (std::size_t i = 0; i < per_line_us.size(); ++i) {
    const double count = static_cast<double>(counts[i]);
    std::printf("line%zu_us=%.2f\nwrite%zu_us=%.3f\nbytes%zu=%.0f\n", i + 1, per_line_us[i], i + 1,
                write_floor_us(said[i], reply) / count, i + 1,
                static_cast<double>(said[i].size()) / count);
  }
  fsync_times(folder, fsyncs);
  std::printf("read_ms=%.4f\nfsync_us=%.1f\n", read_ms, median(fsyncs));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
