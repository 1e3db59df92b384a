// The chat over generated knowledge of 10^3 to 10^6 learned lines, on the
// indexed store and on the straightforward one, in the same run.
//
// Each size gets its own folders: one per store for the chat (learning grows
// its file), and one that only the start-up load reads.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "bench_world.h"

namespace ilvea::bench {
namespace {

constexpr std::size_t kSizes[] = {1000, 10000, 100000, 1000000};

// The folders and chats of the size under way; a new size drops the former.
class Worlds {
 public:
  Chat& chat(std::size_t lines, Store store) {
    select(lines);
    std::unique_ptr<Chat>& chat = chats_[store];
    if (!chat) {
      folders_[store] = std::make_unique<TempFolder>();
      write_italian_knowledge(knowledge_path(folders_[store]->path()), lines);
      chat = std::make_unique<Chat>(folders_[store]->path(), store);
    }
    return *chat;
  }
  const std::filesystem::path& load_folder(std::size_t lines) {
    select(lines);
    if (!load_folder_) {
      load_folder_ = std::make_unique<TempFolder>();
      write_italian_knowledge(knowledge_path(load_folder_->path()), lines);
    }
    return load_folder_->path();
  }

 private:
  void select(std::size_t lines) {
    if (lines == lines_) return;
    chats_.clear();
    folders_.clear();
    load_folder_.reset();
    lines_ = lines;
  }

  std::size_t lines_ = 0;
  std::map<Store, std::unique_ptr<Chat>> chats_;
  std::map<Store, std::unique_ptr<TempFolder>> folders_;
  std::unique_ptr<TempFolder> load_folder_;
};

Worlds& worlds() {
  static Worlds all;
  return all;
}

// One submitted line; `answers` says whether something must answer it.
void submit_line(benchmark::State& state, std::size_t lines, Store store, const char* line,
                 bool answers) {
  Engine& engine = worlds().chat(lines, store).engine;
  engine.submit(line);
  if (engine.state().answered != answers) {
    state.SkipWithError(answers ? "the line found no answer" : "the line found an answer");
    return;
  }
  for (auto _ : state) engine.submit(line);
}

void start_up(benchmark::State& state, std::size_t lines, Store store) {
  const std::filesystem::path& folder = worlds().load_folder(lines);
  for (auto _ : state) {
    auto chat = std::make_unique<Chat>(folder, store);
    // Until the knowledge can be searched: a large one is indexed meanwhile.
    benchmark::DoNotOptimize(chat->engine.knowledge().settled());
    state.PauseTiming();
    chat.reset();
    state.ResumeTiming();
  }
}

struct Case {
  const char* name;
  const char* line;  // nullptr: the start-up load
  bool answers;
};

// Searches first: learning grows the chat's knowledge.
constexpr Case kCases[] = {
    {"answered line", "dimmi qualcosa sul mare", true},
    {"missed line", "xilofono zanzibar quokka", false},
    {"first-person retry", "come ti chiami?", true},
    {"one word", "mare", true},
    {"unanswered question", "xilofono zanzibar?", false},
    // Meets the rules for a code: hashed once, then a remembered wrong verdict.
    {"remembered wrong code", "parola1234", false},
    {"learned statement", "il cielo \xE8 grigio", true},  // "grigio" is found once learned
    {"start-up load", nullptr, false},
};

// What one new candidate for the access code costs: the slow hash itself.
void access_code_hash(benchmark::State& state) {
  for (auto _ : state) {
    AccessCode code(QuietEnv::stored_hash());
    benchmark::DoNotOptimize(code.check("parola1234"));
  }
}

void register_all() {
  benchmark::RegisterBenchmark("access code hash", access_code_hash)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  for (const std::size_t lines : kSizes) {
    for (const Case& c : kCases) {
      for (const Store store : {Store::kFast, Store::kReference}) {
        const std::string name =
            std::string(c.name) + "/" + name_of(store) + "/" + std::to_string(lines);
        benchmark::internal::Benchmark* b =
            c.line == nullptr ? benchmark::RegisterBenchmark(name.c_str(), start_up, lines, store)
                              : benchmark::RegisterBenchmark(name.c_str(), submit_line, lines,
                                                             store, c.line, c.answers);
        b->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

}  // namespace
}  // namespace ilvea::bench

int main(int argc, char** argv) {
  ilvea::bench::register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
