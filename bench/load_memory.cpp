// Peak memory of the start-up load: writes a generated knowledge file, starts
// an engine over it on the chosen store and prints, as "key=value" lines, the
// file's size and the peak resident memory before and after the load.
//
//   load_memory LINES fast|reference
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_world.h"

namespace {

// The peak resident memory since the start or the last reset (VmHWM), in KiB.
long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Starts the peak anew from the memory resident now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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
  QuietEnv::stored_hash();  // the slow hash takes memory of its own, once
  reset_peak();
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
