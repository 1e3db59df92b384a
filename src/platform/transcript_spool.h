// The transcript kept in a spool file of the application folder, so that a
// session of any length holds only a small buffer of it in memory.
//
// The file is readable and writable by its owner only and goes with the
// process however the process ends: on POSIX systems it is never seen by name
// (made without one on Linux, else unlinked as soon as it is open); on Windows
// it is a hidden file that nobody else may open, deleted when closed. What
// cannot be written to it (a full disk) stays in memory: nothing said is lost.
// A thread of its own writes the file, so that a long text reaches it while
// the text goes to the screen too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/transcript_store.h"

namespace ilvea {

/// A spool in `folder`; null when no file can be made there.
std::unique_ptr<TranscriptStore> open_transcript_spool(const std::filesystem::path& folder);

/// The platform's half: the nameless file itself.
class SpoolFile {
 public:
  virtual ~SpoolFile() = default;
  /// Writes `bytes` at offset `at`; returns how many were written.
  virtual std::size_t write_at(std::uint64_t at, std::string_view bytes) = 0;
  /// Reads up to `size` bytes at `at`; returns how many, 0 on a failure.
  virtual std::size_t read_at(std::uint64_t at, char* buffer, std::size_t size) = 0;
  /// Cuts the file to nothing; false when it cannot.
  virtual bool cut() = 0;
};

/// A new spool file in `folder`; null when none can be made.
std::unique_ptr<SpoolFile> open_spool_file(const std::filesystem::path& folder);

/// The transcript over `file`.
std::unique_ptr<TranscriptStore> transcript_spool(std::unique_ptr<SpoolFile> file);

}  // namespace ilvea
