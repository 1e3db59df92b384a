// What Ilvea knows, at scale: over a generated knowledge file of LINES learned
// lines (default 10^7) in a folder of its own, times opening the view, each
// search page, forgetting and restoring one sentence (the newest, one in the
// middle, the oldest, one whose words come again only in the newest) and
// ordinary lines before and after, and prints them as "key=value" lines
// (milliseconds, medians).
//
//   forget_bench [LINES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_world.h"
#include "core/knowledge_browser.h"

namespace ilvea::bench {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double time_ms(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return ms_since(start);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The slowest page of a whole search for `word`: its first slice, then each further one.
double slowest_page(KnowledgeBrowser& browser, const char* word, double* whole) {
  std::vector<double> pages;
  const Clock::time_point start = Clock::now();
  pages.push_back(time_ms([&] { browser.search(word); }));
  while (browser.has_more()) pages.push_back(time_ms([&] { browser.more(); }));
  *whole = ms_since(start);
  return *std::max_element(pages.begin(), pages.end());
}

void report(const char* key, double value) { std::printf("%s=%.3f\n", key, value); }

int run(std::size_t lines) {
  TempFolder folder;
  {
    // The oldest line holds words found nowhere else, as a typo would; the
    // next one holds words met again only in the newest line.
    const std::filesystem::path generated = folder.path() / "generated.txt";
    write_italian_knowledge(generated, lines - 3);
    std::ofstream out(knowledge_path(folder.path()), std::ios::binary);
    std::ifstream in(generated, std::ios::binary);
    out << "il wombat azzurrognolo . \r\nil capibara violetto . \r\n"
        << in.rdbuf() << "il capibara violetto . \r\n";
    in.close();
    std::filesystem::remove(generated);
  }
  // One record appended and flushed: what a forget costs on this disk beyond its own work.
  std::vector<double> fsyncs;
  const AppFolder probe(folder.path());
  for (int i = 0; i < 9; ++i) {
    fsyncs.push_back(time_ms([&] { (void)probe.append(AppFile::kNames, "prova . \r\n"); }));
  }
  report("fsync_ms", median(fsyncs));

  double took = 0;
  std::unique_ptr<Chat> chat;
  report("startup_ms",
         time_ms([&] { chat = std::make_unique<Chat>(folder.path(), Store::kFast); }));
  Engine& engine = chat->engine;
  const auto lines_ms = [&](const char* line) {
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) times.push_back(time_ms([&] { engine.submit(line); }));
    return median(times);
  };
  engine.submit("dimmi qualcosa sul mare");  // the first line waits for the index
  report("answered_line_before_ms", lines_ms("dimmi qualcosa sul mare"));
  report("missed_line_before_ms", lines_ms("xilofono zanzibar quokka"));

  std::unique_ptr<KnowledgeBrowser> browser;
  report("view_open_ms", time_ms([&] {
           browser = std::make_unique<KnowledgeBrowser>(engine);
           for (std::size_t row = 0; row < 40; ++row) (void)browser->sentence(row);
         }));
  report("common_word_page_ms", slowest_page(*browser, "casa", &took));
  report("common_word_whole_ms", took);
  report("rare_word_page_ms", slowest_page(*browser, "xilofono", &took));
  report("rare_word_whole_ms", took);

  // Each from an idle program (the index of the last load built), until it
  // is confirmed, and until the next line is answered.
  browser->search("");
  std::vector<double> forgets, restores, forgets_answered, restores_answered;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point forget = Clock::now();
    (void)browser->forget({static_cast<std::size_t>(i) * 1000});
    forgets.push_back(ms_since(forget));
    engine.submit("dimmi qualcosa sul mare");
    forgets_answered.push_back(ms_since(forget));
    const Clock::time_point restore = Clock::now();
    (void)browser->restore({0});
    restores.push_back(ms_since(restore));
    engine.submit("dimmi qualcosa sul mare");
    restores_answered.push_back(ms_since(restore));
  }
  report("forget_ms", median(forgets));
  report("forget_then_line_ms", median(forgets_answered));
  report("restore_ms", median(restores));
  report("restore_then_line_ms", median(restores_answered));
  // The text and its index change where the line is: a line in the middle
  // moves half of them, the oldest all of them. The oldest line's words are
  // found nowhere else and simply go; the far line's words are next met in the
  // newest line, so the whole text after it is looked through.
  for (const auto& [name, row] : {std::pair{"middle", lines / 2}, std::pair{"oldest", lines - 1},
                                  std::pair{"far", lines - 2}}) {
    std::vector<double> forgot, restored;
    for (int i = 0; i < 5; ++i) {
      forgot.push_back(time_ms([&] { (void)browser->forget({row}); }));
      restored.push_back(time_ms([&] { (void)browser->restore({0}); }));
    }
    report((std::string("forget_") + name + "_ms").c_str(), median(forgot));
    report((std::string("restore_") + name + "_ms").c_str(), median(restored));
  }
  (void)browser->forget({lines / 2});
  engine.submit("dimmi qualcosa sul mare");  // waits for the index, if the load builds it aside
  report("answered_line_after_ms", lines_ms("dimmi qualcosa sul mare"));
  report("missed_line_after_ms", lines_ms("xilofono zanzibar quokka"));
  return 0;
}

}  // namespace
}  // namespace ilvea::bench

int main(int argc, char** argv) {
  const std::size_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  return ilvea::bench::run(lines);
}
