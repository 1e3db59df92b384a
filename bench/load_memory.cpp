// Peak memory of the start-up load: writes a generated knowledge file, starts
// an engine over it on the chosen store and prints, as "key=value" lines, the
// file's size and the peak resident memory before and after the load.
//
//   load_memory LINES fast|reference
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_world.h"

namespace {

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ilvea::bench;
  if (argc != 3 || (std::strcmp(argv[2], "fast") != 0 && std::strcmp(argv[2], "reference") != 0)) {
    std::fprintf(stderr, "usage: load_memory LINES fast|reference\n");
    return 2;
  }
  const std::size_t lines = std::strtoull(argv[1], nullptr, 10);
  const Store store = std::strcmp(argv[2], "fast") == 0 ? Store::kFast : Store::kReference;
  TempFolder folder;
  write_italian_knowledge(knowledge_path(folder.path()), lines);
  const long before = peak_kib();
  Chat chat(folder.path(), store);
  chat.engine.knowledge().settled();  // waits until a large knowledge is indexed
  const long after = peak_kib();
  std::printf(
      "file_bytes=%ju\nlines=%zu\npeak_before_kib=%ld\npeak_after_kib=%ld\n",
      static_cast<std::uintmax_t>(std::filesystem::file_size(knowledge_path(folder.path()))),
      chat.engine.knowledge().linecount(), before, after);
  return 0;
}
