// Preloaded into the terminal front end: every fsync writes "[fsync]" on
// standard error, where the test reads it in line with the transcript.
#include <dlfcn.h>
#include <unistd.h>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  const int result = real(fd);
  constexpr char kMark[] = "[fsync]\n";
  (void)!::write(STDERR_FILENO, kMark, sizeof kMark - 1);
  return result;
}
