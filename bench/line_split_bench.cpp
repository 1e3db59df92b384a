// One long line of standard input cut from the bytes of 64 KiB reads, as the
// terminal front end reads a pipe: the time per line of 1, 10 and 100 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "console/line_input.h"

namespace ilvea::bench {
namespace {

constexpr std::size_t kRead = 64 * 1024;

void BM_LongLine(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string read(kRead, 'x');
  std::string line;
  for (auto _ : state) {
    LineSplitter splitter;
    for (std::size_t fed = 0; fed < size; fed += kRead) {
      splitter.feed(read);
      if (splitter.take(&line)) state.SkipWithError("a line end where none is");
    }
    splitter.feed("\n");
    if (!splitter.take(&line) || line.size() != size) state.SkipWithError("the line is not whole");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LongLine)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ilvea::bench

BENCHMARK_MAIN();
