// Writes a generated knowledge file, for the benchmarks that run the real
// programs.
//
//   make_knowledge learned|no-period|no-blank|prose LINES FILE
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "italian_knowledge.h"

int main(int argc, char** argv) {
  using namespace ilvea::bench;
  Shape shape{};
  if (argc != 4 || !shape_named(argv[1], &shape)) {
    std::fprintf(stderr, "usage: make_knowledge learned|no-period|no-blank|prose LINES FILE\n");
    return 2;
  }
  try {
    write_italian_knowledge(argv[3], std::strtoull(argv[2], nullptr, 10), shape);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_knowledge: %s\n", e.what());
    return 1;
  }
  return 0;
}
