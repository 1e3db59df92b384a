#include "platform/transcript_spool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ilvea {
namespace {

// Gathered in memory up to this, then handed to the writer.
constexpr std::size_t kBuffer = 64 * 1024;
// At most this much waits for the writer; more waits for it to catch up.
constexpr std::size_t kMostWaiting = 8 << 20;
// Buffers that grew past this for a long text are given back once written.
constexpr std::size_t kLargestKept = 64 << 20;
// Read back this much at a time.
constexpr std::size_t kReadBack = 1 << 20;

// A thread of its own writes to the file what was appended, so that a long
// text reaches the file while it goes to the screen too.
class Spool final : public TranscriptStore {
 public:
  explicit Spool(std::unique_ptr<SpoolFile> file)
      : file_(std::move(file)), writer_([this] { write_on(); }) {}
  ~Spool() override {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void append(std::string_view text) override {
    std::unique_lock lock(mutex_);
    // After a failed write what waits only grows: nothing said is lost.
    changed_.wait(lock, [&] { return pending_.size() < kMostWaiting || failed_at_ != 0; });
    pending_.insert(pending_.end(), text.begin(), text.end());
    if (due()) changed_.notify_all();
  }

  void clear() override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !writing_now_; });
    pending_.clear();
    failed_at_ = 0;
    begin_ = end_;
    if (file_->cut()) begin_ = end_ = 0;
  }

  bool read(const Sink& sink) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !writing_now_; });
    // What waits is written first, here; what cannot be is handed on from memory.
    const std::size_t put = write_out(end_, view(pending_));
    end_ += put;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(put));
    failed_at_ = pending_.size();
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadBack, end_ - begin_)));
    for (std::uint64_t at = begin_; at < end_;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end_ - at));
      const std::size_t got = file_->read_at(at, buffer.data(), want);
      if (got == 0 || !sink(std::string_view(buffer.data(), got))) return false;
      at += got;
    }
    return pending_.empty() || sink(view(pending_));
  }

 private:
  // Enough waits to be written. After a failure the writer tries again only
  // once as much waits again, so that a full disk costs no write per line.
  bool due() const { return pending_.size() >= kBuffer && pending_.size() >= 2 * failed_at_; }

  void write_on() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || due(); });
      if (stop_) return;
      pending_.swap(writing_);
      writing_now_ = true;
      const std::uint64_t at = end_;
      lock.unlock();
      const std::size_t put = write_out(at, view(writing_));
      lock.lock();
      writing_now_ = false;
      end_ = at + put;
      // What was not written goes back before what came meanwhile.
      if (put < writing_.size()) {
        writing_.erase(writing_.begin(), writing_.begin() + static_cast<std::ptrdiff_t>(put));
        writing_.insert(writing_.end(), pending_.begin(), pending_.end());
        pending_.swap(writing_);
        failed_at_ = pending_.size();
      } else {
        failed_at_ = 0;
      }
      writing_.clear();
      if (writing_.capacity() > kLargestKept) std::vector<char>().swap(writing_);
      changed_.notify_all();
    }
  }

  static std::string_view view(const std::vector<char>& bytes) {
    return std::string_view(bytes.data(), bytes.size());
  }

  // Writes `text` at `at`; returns how much was written.
  std::size_t write_out(std::uint64_t at, std::string_view text) {
    std::size_t put = 0;
    while (put < text.size()) {
      const std::size_t n = file_->write_at(at + put, text.substr(put));
      if (n == 0) break;
      put += n;
    }
    return put;
  }

  std::unique_ptr<SpoolFile> file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // The transcript is file[begin_, end_), then what the writer is writing, then pending_.
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  std::vector<char> pending_;
  std::vector<char> writing_;
  bool writing_now_ = false;
  std::size_t failed_at_ = 0;  // what waited when a write last failed
  bool stop_ = false;
  std::thread writer_;  // last: it starts once the rest is set up
};

}  // namespace

std::unique_ptr<TranscriptStore> transcript_spool(std::unique_ptr<SpoolFile> file) {
  return std::make_unique<Spool>(std::move(file));
}

std::unique_ptr<TranscriptStore> open_transcript_spool(const std::filesystem::path& folder) {
  std::unique_ptr<SpoolFile> file = open_spool_file(folder);
  if (!file) return nullptr;
  return transcript_spool(std::move(file));
}

}  // namespace ilvea
