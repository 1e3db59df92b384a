#include "platform/transcript_spool.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ilvea {
namespace {

// Gathered in memory up to this, then written in one call.
constexpr std::size_t kBuffer = 64 * 1024;
// Read back this much at a time.
constexpr std::size_t kReadBack = 1 << 20;

class Spool final : public TranscriptStore {
 public:
  explicit Spool(std::unique_ptr<SpoolFile> file) : file_(std::move(file)) {
    pending_.reserve(kBuffer);
  }

  void append(std::string_view text) override {
    if (text.size() >= kBuffer && failed_at_ == 0) {
      // A long text goes straight to the file; what is not written waits.
      send();
      if (pending_.empty()) {
        const std::size_t put = write_out(text);
        if (put == text.size()) return;
        pending_.append(text.substr(put));
        failed_at_ = pending_.size();
        return;
      }
    }
    pending_ += text;
    if (pending_.size() >= kBuffer && pending_.size() >= 2 * failed_at_) send();
  }

  void clear() override {
    pending_.clear();
    failed_at_ = 0;
    begin_ = end_;
    if (file_->cut()) begin_ = end_ = 0;
  }

  bool read(const Sink& sink) override {
    send();
    std::vector<char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadBack, end_ - begin_)));
    for (std::uint64_t at = begin_; at < end_;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end_ - at));
      const std::size_t got = file_->read_at(at, buffer.data(), want);
      if (got == 0 || !sink(std::string_view(buffer.data(), got))) return false;
      at += got;
    }
    return pending_.empty() || sink(pending_);
  }

 private:
  // Writes what waits in memory. After a failure it tries again only once as
  // much waits again, so that a full disk costs no write per line.
  void send() {
    if (pending_.empty()) return;
    pending_.erase(0, write_out(pending_));
    failed_at_ = pending_.size();
  }

  // Writes `text` at the end of the file; returns how much was written.
  std::size_t write_out(std::string_view text) {
    std::size_t put = 0;
    while (put < text.size()) {
      const std::size_t n = file_->write_at(end_ + put, text.substr(put));
      if (n == 0) break;
      put += n;
    }
    end_ += put;
    return put;
  }

  std::unique_ptr<SpoolFile> file_;
  std::uint64_t begin_ = 0;  // the transcript is file[begin_, end_) and then pending_
  std::uint64_t end_ = 0;
  std::string pending_;
  std::size_t failed_at_ = 0;  // what waited when a write last failed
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
