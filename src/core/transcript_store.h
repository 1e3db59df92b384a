// Where the engine keeps the transcript that the log saves.
//
// The platform may give a spool file (Env::open_transcript_spool), so that a
// session of any length takes no more memory; otherwise the transcript is held
// in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ilvea {

class TranscriptStore {
 public:
  /// Takes one piece of a text handed over in order; false stops the handing.
  using Sink = std::function<bool(std::string_view)>;

  virtual ~TranscriptStore() = default;

  virtual void append(std::string_view text) = 0;
  virtual void clear() = 0;
  /// Hands the whole held text to `sink`, piece by piece, in order. False when
  /// the sink stopped or the text could not be read back.
  virtual bool read(const Sink& sink) = 0;
};

/// The transcript held in memory.
class MemoryTranscript final : public TranscriptStore {
 public:
  void append(std::string_view text) override { text_ += text; }
  void clear() override { text_.clear(); }
  bool read(const Sink& sink) override { return sink(text_); }

 private:
  std::string text_;
};

}  // namespace ilvea
