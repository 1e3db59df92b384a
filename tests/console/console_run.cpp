/*
 * Starts a program with pipes on its three standard streams, feeds it the input and gathers what
 * it prints until both outputs end. One poll loop serves all three pipes, so neither side waits
 * forever on a full pipe. The exit status is collected only after the loop, once the remaining
 * ends are closed.
 */
#include "console_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace ilvea::testing {

ConsoleRun run_console(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment) {
  return run_program(ILVEA_CONSOLE, arguments, input, environment);
}

ConsoleRun run_program(const std::filesystem::path& path, const std::vector<std::string>& arguments,
                       const std::string& input, const std::vector<std::string>& environment) {
  std::string program = path.string();
  int in[2], out[2], err[2];
  // Close-on-exec, so that a run started at the same time from another thread
  // inherits none of these ends and cannot hold this run's input or output open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // dup2 leaves close-on-exec off on the copies, so only 0, 1 and 2 of these pipes survive
    // execve.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), environ);
    // Reached only if execve fails; _exit skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(127);
  }
  // While the parent held a write end, its reads would never see end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A blocking write of a large input could stall here while the child stalls on output nobody
  // reads.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  ConsoleRun run;
  std::size_t fed = 0;
  bool input_open = true;
  if (input.empty()) close(in[1]), input_open = false;
  int open_outputs = 2;
  while (open_outputs > 0) {
    // poll ignores negative descriptors, which is how finished pipes drop out.
    pollfd fds[3] = {
        {out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input_open ? in[1] : -1, POLLOUT, 0}};
    // Thirty seconds without an event ends the gathering, keeping what has arrived.
    if (poll(fds, 3, 30000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        (i == 0 ? out[0] : err[0]) = -1;
        --open_outputs;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (input_open && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in[1], input.data() + fed, input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == input.size()) close(in[1]), input_open = false;
    }
  }
  if (input_open) close(in[1]);
  for (int fd : {out[0], err[0]}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Death by signal 9 gives 137, as in a shell.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace ilvea::testing
