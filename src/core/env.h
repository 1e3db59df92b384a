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

#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"

namespace ilvea {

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
  /// Appends one whole record and flushes it to disk, creating a missing file.
  /// A last line without its line end (a torn record, a line written by hand)
  /// is ended first, so the record starts a line of its own; the file then
  /// grows by more than the record. On failure the file keeps exactly what it
  /// held before.
  virtual Status append_file(AppFile file, std::string_view record) = 0;
  /// Reads what tells the file's present state from another, so that the
  /// engine can tell whether it still holds what was last read and appended.
  /// An Env that cannot tell fails; the engine then reads the whole file again
  /// after each append to it.
  virtual Status stamp_file(AppFile /*file*/, FileStamp* /*stamp*/) {
    return Status::Unavailable("no file stamps");
  }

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

  /// Returns true iff `line` is the access code that unlocks the bot menu.
  virtual bool is_access_code(std::string_view line) = 0;
};

}  // namespace ilvea
