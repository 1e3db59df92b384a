// Host: everything outside the chat engine.
//
// The engine reaches the world only through this interface: the transcript
// widget, the event loop, the letter voice, the options window's bot mode, the
// IRC link, the clock, the application's files, the bot menu, the access code,
// message boxes and the end of the program. Each front end implements it; the
// tests implement it with a recording fake and an error-injecting wrapper.
//
// All texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"

namespace ilvea {

/// The three text files of the application folder.
enum class AppFile {
  kKnowledge,  // replicante.txt: learned sentences
  kNames,      // voc.ilvea.txt: greeted names
  kLog,        // IlveaLOG.txt: saved transcripts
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
};

class Host {
 public:
  virtual ~Host() = default;

  /// Called for every character or line end that the transcript gains.
  virtual void transcript_appended(std::string_view text) = 0;
  /// Called when a new chat empties the transcript.
  virtual void transcript_cleared() = 0;
  /// Lets pending window events run; called after every typed character.
  /// Events that reach the engine meanwhile are queued or act at once as the
  /// engine decides; they never re-enter a running operation.
  virtual void yield() = 0;

  /// Plays the sound of one upper-case character and returns when it has ended.
  virtual void speak(std::string_view sib) = 0;

  /// Bot mode, held by the options window.
  virtual bool bot_mode() = 0;
  virtual void set_bot_mode(bool on) = 0;
  /// Sends one text to the IRC client and returns when it has been delivered.
  /// Fails with a message that says why the client could not be reached.
  virtual Status relay(std::string_view text, RelayKind kind) = 0;
  /// Makes the bot menu usable for the rest of the run.
  virtual void enable_bot_menu() = 0;
  /// Returns true iff `line` is the access code that unlocks the bot menu.
  virtual bool is_access_code(std::string_view line) = 0;

  /// The local clock.
  virtual TimeOfDay local_time() = 0;
  /// The time of day as the regional settings write it.
  virtual std::string format_time(const TimeOfDay& time) = 0;

  /// Reads a whole file. Fails with NotFound when it does not exist; the
  /// message names the file and the folder.
  virtual Status read_file(AppFile file, std::string* contents) = 0;
  /// Appends one whole record and flushes it to disk, creating a missing file.
  /// On failure the file keeps exactly what it held before.
  virtual Status append_file(AppFile file, std::string_view record) = 0;

  /// Reads the size and modification time of a file, so that the engine can
  /// tell whether it still holds what was last read and appended. A host that
  /// cannot tell fails; the engine then reads the whole file again after each
  /// append to it.
  virtual Status stamp_file(AppFile /*file*/, FileStamp* /*stamp*/) {
    return Status::Unavailable("no file stamps");
  }

  /// Shows a plain message box (text, one OK button) and returns when dismissed.
  virtual void show_message(std::string_view text) = 0;
  /// Tells the user plainly that an operation failed; the program goes on.
  virtual void report_error(std::string_view text) = 0;
  /// Ends the program at once, with all its windows.
  virtual void end_program() = 0;
};

}  // namespace ilvea
