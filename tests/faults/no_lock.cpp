// Preloaded into the terminal front end: every flock fails with ENOLCK, as on
// a network file system that has no locks.
#include <sys/file.h>

#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
