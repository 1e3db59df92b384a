// Long sessions and huge inputs: the engine's held state stays bounded and no
// input breaks it. The sizes shrink under the sanitizers, which run these too.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/knowledge.h"
#include "fake_env.h"
#include "sanitizers.h"

namespace ilvea {
namespace {

using testing::FakeEnv;
using testing::RecordingUi;

constexpr std::size_t kScale = ILVEA_SANITIZED ? 10 : 1;

// The largest resident set of this process so far, in MB.
long peak_memory_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::size_t held_size(const Engine& engine) { return engine.knowledge().size(); }
std::size_t carried_size(const Engine& engine) { return engine.knowledge().carried().size(); }

struct Chat {
  explicit Chat(std::string knowledge) {
    env.files[AppFile::kKnowledge] = std::move(knowledge);
    EXPECT_TRUE(engine.start_up("/app").ok());
  }
  // Submits a line and returns what was said after its echo.
  std::string say(const std::string& line) {
    ui.transcript.clear();
    engine.submit(line);
    return ui.transcript;
  }
  FakeEnv env;
  RecordingUi ui;
  Engine engine{env, ui};
};

TEST(StressTest, HundredThousandLinesKeepTheStateBounded) {
  const std::size_t lines = 100'000 / kScale;
  Chat chat("il mare \xE8 blu . \r\nLuca gioca a calcio, ama la pizza . \r\n");
  const std::vector<std::string> script = {
      "mare?",         "chi sei?",  "come ti chiami?", "Luca ama il calcio", "x",
      "che ore sono?", "dove sei?", "pizza e calcio",  "conosci Luca?",      "ciao sono Marco"};
  std::size_t longest_line = 0;
  std::size_t learned = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    // Every thousandth line teaches something new, so the knowledge grows too.
    const std::string line = i % 1000 == 999 ? "il numero " + std::to_string(i) + " \xE8 pari"
                                             : script[i % script.size()];
    if (i % 1000 == 999) ++learned;
    longest_line = std::max(longest_line, line.size());
    chat.ui.transcript.clear();
    chat.engine.submit(line);
    if (i % 10'000 == 0) chat.engine.new_chat();
    ASSERT_FALSE(chat.engine.busy());
    ASSERT_LE(carried_size(chat.engine), held_size(chat.engine));
    ASSERT_LE(chat.engine.state().words.size(), longest_line + 2);
  }
  EXPECT_EQ(chat.engine.knowledge().linecount(), 2 + learned);
  EXPECT_FALSE(chat.engine.ended());
  // The transcript is the window's text: it grows with the chat until a new one.
  EXPECT_LT(chat.engine.transcript().size(), 10'000 * 128u);
  std::printf("%zu lines, peak memory %ld MB\n", lines, peak_memory_mb());
}

TEST(StressTest, TokenOverKnowledgeWithoutBlanksKeepsMemoryBounded) {
  // No blank anywhere, or no period: nothing ever closes the token, which
  // grows by the knowledge at every search, and doubles where there are periods.
  const char* const files[] = {"gatti.neri.\r\ncani.bianchi", "gattineri\r\ncanibianchi",
                               "gatti neri\r\ncani bianchi"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Chat chat(file);
    chat.say("cani neri");
    const long peak = peak_memory_mb();
    for (std::size_t i = 0; i < 10'000 / kScale; ++i) {
      chat.say(i % 2 ? "gatti?" : "cani neri");
      ASSERT_LE(peak_memory_mb(), peak + 8) << "after line " << i;
    }
    // A learned line brings blanks and periods, and the search finds words again.
    chat.say("il cielo \xE8 grigio");
    EXPECT_NE(chat.say("cielo?").find("grigio"), std::string::npos);
    EXPECT_LE(carried_size(chat.engine), held_size(chat.engine));
  }
}

// A million silent searches, as a long run of probes makes, straight on the
// store: over knowledge without a period or without a blank the carried token
// grows by all of it at every search (and doubles where there are periods).
// Held as repeats of the same pieces, it takes no more memory as it grows.
TEST(StressTest, MillionSilentSearchesKeepTheCarriedTokenSmall) {
  const char* const files[] = {"gatti neri\r\ncani bianchi", "gattineri\r\ncanibianchi",
                               "gatti.neri.\r\ncani.bianchi"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Knowledge store;
    store.load(file);
    store.search("gatti", false);
    const long peak = peak_memory_mb();
    for (std::size_t i = 1; i <= 1'000'000 / kScale; ++i) {
      EXPECT_FALSE(store.search(i % 2 ? "gatti" : "cani", false).found);
      // (The address sanitizer holds freed memory back for a while.)
      if (!ILVEA_SANITIZED && i % 10'000 == 0) {
        ASSERT_LE(peak_memory_mb(), peak + 8) << "after search " << i;
      }
    }
    // What closes the token brings the searches back to the held text.
    store.append(" . il cielo \xE8 grigio . \r\n");
    store.search("", false);
    EXPECT_TRUE(store.search("cielo", true).found);
  }
}

TEST(StressTest, TenMegabyteLines) {
  const std::size_t size = 10'000'000 / kScale;
  Chat chat("il mare \xE8 blu . \r\nLuca gioca a calcio . \r\n");
  // Many words, each searched, and a question that is retried on its last word.
  std::string words;
  while (words.size() < size) words += "calcio mare blu ";
  words += "chiami?";
  std::string said = chat.say(words);
  EXPECT_EQ(said.rfind(words + "\r\n> Luca gioca a calcio \r\n>", 0), 0u);
  // One word of ten megabytes, learned as typed and then found.
  std::string word(size, 'a');
  chat.engine.toggle_assimilation();
  chat.say(word);
  chat.engine.toggle_assimilation();
  EXPECT_EQ(chat.env.files[AppFile::kKnowledge].size(),
            std::string("il mare \xE8 blu . \r\nLuca gioca a calcio . \r\n").size() + size + 5);
  said = chat.say(word + "?");
  EXPECT_NE(said.find("\r\n> " + word + " \r\n>"), std::string::npos);
  EXPECT_LE(carried_size(chat.engine), held_size(chat.engine));
  std::printf("peak memory %ld MB\n", peak_memory_mb());
}

TEST(StressTest, NulBytesAndInvalidSequencesInTheKnowledge) {
  // NUL bytes, the five bytes Windows-1252 leaves undefined, broken UTF-8 and
  // lone CRs, all held as bytes; the controls among them are said as blanks,
  // and a typed one is a blank from the start.
  constexpr char kFile[] =
      "ga\0tti neri . \r\n\x81\x8D\x8F\x90\x9D \xC3(\xE2\x82 . \rfine\xFF, ok . ";
  Chat chat(std::string(kFile, sizeof kFile - 1));
  EXPECT_EQ(chat.engine.knowledge().linecount(), 3u);
  EXPECT_EQ(chat.engine.knowledge().line(0), std::string_view("ga\0tti neri . ", 14));
  EXPECT_EQ(chat.say("neri?"), "neri?\r\n>ga tti neri \r\n>");
  EXPECT_EQ(chat.say(std::string("ga\0tti?", 7)), "ga tti?\r\n>non lo so...\r\n>");
  EXPECT_EQ(chat.say("fine\xFF?"), "fine\xFF?\r\n> ok \r\n>");
  EXPECT_EQ(chat.say("\xC3(\xE2\x82?"), "\xC3(\xE2\x82?\r\n>       \xC3(\xE2\x82 \r\n>");
}

}  // namespace
}  // namespace ilvea
