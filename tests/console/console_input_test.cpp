// Standard input read no further ahead than a small buffer: an endless pipe
// runs in flat memory, and a reader of standard output that goes away ends the
// program quietly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sanitizers.h"
#include "temp_folder.h"

extern char** environ;

namespace ilvea::testing {
namespace {

pid_t spawn(std::vector<std::string> command, int in, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  std::vector<char*> argv;
  for (std::string& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  EXPECT_EQ(posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// `seq 1 100000000 | ilvea-console | head -n 200000`: the numbers come far faster
// than Ilvea answers them, and the reader stops after 200000 lines.
TEST(ConsoleInputTest, EndlessPipeRunsInFlatMemoryAndEndsQuietlyWhenTheReaderGoes) {
  TempFolder folder;
  folder.write("replicante.txt", "");
  int numbers[2], out[2], err[2];
  ASSERT_EQ(pipe(numbers), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  for (int fd : {numbers[0], numbers[1], out[0], out[1], err[0], err[1]}) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t seq = spawn({"seq", "1", "100000000"}, null, numbers[1], null);
  const pid_t console =
      spawn({ILVEA_CONSOLE, "--dir", folder.path().string(), "--clock", "10:30:00"}, numbers[0],
            out[1], err[1]);
  for (int fd : {numbers[0], numbers[1], out[1], err[1], null}) close(fd);

  std::string shown;
  char buffer[4096];
  for (std::size_t lines = 0; lines < 200000;) {
    const ssize_t size = read(out[0], buffer, sizeof buffer);
    if (size <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(size));
    lines += static_cast<std::size_t>(std::count(buffer, buffer + size, '\n'));
  }
  close(out[0]);  // the reader goes away

  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(console, &status, 0, &usage), console);
  std::string errors;
  for (ssize_t size; (size = read(err[0], buffer, sizeof buffer)) > 0;) {
    errors.append(buffer, static_cast<std::size_t>(size));
  }
  close(err[0]);
  kill(seq, SIGTERM);
  waitpid(seq, nullptr, 0);

  std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
  // The address sanitizer's shadow memory and quarantine are not the program's.
  if (!ILVEA_SANITIZED) {
    EXPECT_LT(usage.ru_maxrss, 30 * 1024) << "peak resident memory in KiB";
  }
  EXPECT_NE(shown.find("\n>150000\n"), std::string::npos) << shown.substr(shown.size() - 500);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace ilvea::testing
