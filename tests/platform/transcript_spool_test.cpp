#include "platform/transcript_spool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "temp_folder.h"

namespace ilvea {
namespace {

using testing::TempFolder;

std::string read_all(TranscriptStore& store) {
  std::string text;
  EXPECT_TRUE(store.read([&text](std::string_view piece) {
    text += piece;
    return true;
  }));
  return text;
}

// A spool file whose writes fail while `full` is set, or write at most
// `most` bytes a call, as a full or slow disk does.
class FlakyFile final : public SpoolFile {
 public:
  explicit FlakyFile(const std::filesystem::path& folder) : file_(open_spool_file(folder)) {}
  // Set by the test while the spool's writer thread writes.
  std::atomic<bool> full{false};
  std::atomic<std::size_t> most{std::string_view::npos};
  std::size_t write_at(std::uint64_t at, std::string_view bytes) override {
    if (full) return 0;
    return file_->write_at(at, bytes.substr(0, most));
  }
  std::size_t read_at(std::uint64_t at, char* buffer, std::size_t size) override {
    return file_->read_at(at, buffer, size);
  }
  bool cut() override { return !full && file_->cut(); }

 private:
  std::unique_ptr<SpoolFile> file_;
};

// Random appends of every size, clears and reads, against the transcript
// held in memory; the folder keeps no file afterwards, and on POSIX systems
// shows none meanwhile either.
TEST(TranscriptSpoolTest, HoldsWhatMemoryHolds) {
  TempFolder temp;
  std::unique_ptr<TranscriptStore> spool = open_transcript_spool(temp.path());
  ASSERT_NE(spool, nullptr);
  MemoryTranscript memory;
  std::mt19937 random(5);
  for (int step = 0; step < 400; ++step) {
    const auto kind = random() % 20;
    if (kind == 0) {
      spool->clear();
      memory.clear();
    } else if (kind == 1) {
      ASSERT_EQ(read_all(*spool), read_all(memory)) << "step " << step;
    } else {
      const std::size_t size = kind == 2 ? random() % (300 << 10) : random() % 40;
      std::string text(size, '\0');
      for (char& c : text) c = static_cast<char>(random());
      spool->append(text);
      memory.append(text);
    }
  }
  EXPECT_EQ(read_all(*spool), read_all(memory));
#if !defined(_WIN32)
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
#endif
  spool.reset();
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// Nothing said is lost while the disk is full, nor when writes are short; a
// reader that stops is told so.
TEST(TranscriptSpoolTest, FullOrSlowDiskLosesNothing) {
  TempFolder temp;
  auto file = std::make_unique<FlakyFile>(temp.path());
  FlakyFile& flaky = *file;
  std::unique_ptr<TranscriptStore> spool = transcript_spool(std::move(file));
  std::string expected;
  const auto say = [&](const std::string& text) {
    spool->append(text);
    expected += text;
  };
  say(std::string(100 << 10, 'a'));
  flaky.full = true;
  for (int i = 0; i < 3000; ++i) say("riga " + std::to_string(i) + "\r\n>");
  say(std::string(200 << 10, 'b'));
  EXPECT_EQ(read_all(*spool), expected);
  flaky.full = false;
  flaky.most = 1000;
  say(std::string(300 << 10, 'c'));
  EXPECT_EQ(read_all(*spool), expected);
  flaky.full = true;
  spool->clear();  // the file cannot be cut: its old bytes are passed over
  expected.clear();
  flaky.full = false;
  say("dopo");
  EXPECT_EQ(read_all(*spool), expected);
  EXPECT_FALSE(spool->read([](std::string_view) { return false; }));
}

}  // namespace
}  // namespace ilvea
