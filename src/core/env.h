// Env: what the platform gives the chat engine.
//
// The engine reaches the world beyond its front end only through this
// interface: the application's files and their stamps, the clock and the time
// format, the letter voice, the IRC link and the access code check. One
// platform function opens the application and returns it (platform/app_env.h);
// the tests implement it with an in-memory fake and an error-injecting wrapper.
//
// All texts are Windows-1252 bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/read_at.h"
#include "core/status.h"
#include "core/transcript_store.h"

namespace ilvea {

class IndexStore;

/// The text files of the application folder.
enum class AppFile {
  kKnowledge,  // replicante.txt: learned sentences
  kNames,      // voc.ilvea.txt: greeted names
  kLog,        // IlveaLOG.txt: saved transcripts
  kForgotten,  // dimenticate.txt: which learned lines are forgotten
};

/// What a relayed text is to the IRC client.
enum class RelayKind {
  kSay,      // a line Ilvea says: the client must say it, never run it
  kCommand,  // one of the canned bot commands: the client runs it as typed
};

/// What tells one state of a file from another.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // the modification time, in the platform's ticks
  std::int64_t changed = 0;   // the change time (POSIX) or the last change (Windows)
  std::uint64_t file_id = 0;  // the inode, or the file index on Windows
  bool operator==(const FileStamp&) const = default;
};

/// What the check of a candidate for the access code found.
struct AccessVerdict {
  enum class Kind {
    kWrong,   // checked, and not the code
    kRight,   // the code
    kPaused,  // not checked: too many wrong candidates, wait `wait_seconds`
    kLocked,  // not checked: no code can unlock now, and `reason` says why
  };
  Kind kind = Kind::kWrong;
  long long wait_seconds = 0;
  std::string reason;  // Windows-1252
};

struct TimeOfDay {
  int hour = 0;  // 0 to 23
  int minute = 0;
  int second = 0;
  bool operator==(const TimeOfDay&) const = default;
};

class Env {
 public:
  virtual ~Env() = default;

  /// Reads a whole file. Fails with NotFound when it does not exist; the
  /// message names the file and the folder.
  virtual Status read_file(AppFile file, std::string* contents) = 0;
  /// Reads the file from byte `offset` on (nothing when it is shorter). By
  /// default the whole file is read and its start dropped.
  virtual Status read_file_from(AppFile file, std::uint64_t offset, std::string* contents) {
    Status status = read_file(file, contents);
    if (status.ok()) contents->erase(0, std::min<std::uint64_t>(offset, contents->size()));
    return status;
  }
  /// Appends one whole record and flushes it to disk, creating a missing file.
  /// A last line without its line end (a torn record, a line written by hand)
  /// is ended first, so the record starts a line of its own; the file then
  /// grows by more than the record. On failure the file keeps exactly what it
  /// held before.
  virtual Status append_file(AppFile file, std::string_view record) = 0;
  /// Appends one whole record that `pieces` hands to its sink piece by piece,
  /// as append_file does; a `pieces` that returns false fails the append. By
  /// default the pieces are gathered and appended as one.
  using Pieces = std::function<bool(const TranscriptStore::Sink&)>;
  virtual Status append_file_pieces(AppFile file, const Pieces& pieces) {
    std::string record;
    const bool whole = pieces([&record](std::string_view piece) {
      record += piece;
      return true;
    });
    if (!whole) return Status::IoError("il testo da scrivere non si pu\xF2 rileggere");
    return append_file(file, record);
  }
  /// A spool file for the transcript, kept out of memory; null when the
  /// platform keeps none, and the engine then holds the transcript itself.
  virtual std::unique_ptr<TranscriptStore> open_transcript_spool() { return nullptr; }
  /// Reads what tells the file's present state from another, so that the
  /// engine can tell whether it still holds what was last read and appended.
  /// An Env that cannot tell fails; the engine then reads the whole file again
  /// after each append to it.
  virtual Status stamp_file(AppFile /*file*/, FileStamp* /*stamp*/) {
    return Status::Unavailable("no file stamps");
  }

  /// Where the index of large knowledge is kept beside it (core/kept_index.h);
  /// null when the platform keeps none, and the index is built at every load.
  virtual std::shared_ptr<const IndexStore> index_store() { return nullptr; }
  /// `file` read at any offset, from several threads side by side; null
  /// where the Env cannot, or the file is missing.
  virtual std::unique_ptr<ReadAt> open_read_at(AppFile /*file*/) { return nullptr; }

  /// The local clock.
  virtual TimeOfDay local_time() = 0;
  /// The time of day as the regional settings write it.
  virtual std::string format_time(const TimeOfDay& time) = 0;

  /// Plays the sound of one upper-case character and returns when it has
  /// ended. A missing letter sound plays a default one and succeeds; fails,
  /// saying why, when no sound can be played at all.
  virtual Status speak(std::string_view sib) = 0;

  /// Sends one text to the IRC client and returns when it has been delivered.
  /// Fails with a message that says why the client could not be reached.
  virtual Status relay(std::string_view text, RelayKind kind) = 0;

  /// Checks a candidate for the access code that unlocks the bot menu (a
  /// line's candidate, core/access_code_rules.h), counting wrong ones.
  virtual AccessVerdict check_access_code(std::string_view candidate) = 0;
};

}  // namespace ilvea
