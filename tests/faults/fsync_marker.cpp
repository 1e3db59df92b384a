// Preloaded into the terminal front end: every fsync writes "[fsync]" on
// standard error, or "[fsync folder]" for a folder, where the test reads it in
// line with the transcript.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  const int result = real(fd);
  struct stat info {};
  const std::string_view mark =
      ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "[fsync folder]\n" : "[fsync]\n";
  (void)!::write(STDERR_FILENO, mark.data(), mark.size());
  return result;
}
