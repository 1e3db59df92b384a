// The application folder and its three text files.
//
// Each file is opened, used and closed within one call. An append writes the
// whole record and flushes it to disk before returning, so what the engine then
// confirms is stored. It holds an exclusive advisory lock on the file while it
// writes, flushes and maybe cuts back, so appends of several processes never
// mix; on failure the file is cut back by the bytes this append added (a file
// that this append created is removed), so it never holds part of a record and
// loses nothing another process confirmed. Appends go only to regular files:
// a symbolic link, a device or a pipe in the folder is refused. Files are
// created readable and writable by their owner only. On POSIX systems a
// program with an application folder ignores SIGXFSZ from its start: a write
// past the file size limit fails like any other.
//
// Reads take only regular files' text: a read of a folder fails; a read of a
// device, a pipe or anything else that is no regular file gives the empty text
// at once (it is never read forever, nor waited on). The same holds on POSIX
// systems and on Windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/status.h"

namespace ilvea {

class AppFolder {
 public:
  explicit AppFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& path() const { return folder_; }
  std::filesystem::path path_of(AppFile file) const { return folder_ / file_name(file); }

  /// The bare name of a file of the folder.
  static const char* file_name(AppFile file);
  /// The file and its folder, quoted, for messages (Windows-1252).
  std::string describe(AppFile file) const;

  /// Reads the whole file. Fails with NotFound when it is missing and with an
  /// I/O error when it is a folder; gives the empty text for a device or a
  /// pipe. A failure's message (Windows-1252) names the file and the folder.
  Status read(AppFile file, std::string* contents) const;
  /// Reads the file from byte `offset` on; the same as read() otherwise.
  Status read_from(AppFile file, std::uint64_t offset, std::string* contents) const;
  /// Appends `record` and flushes it to disk, creating a missing file. A file
  /// whose last line has no line end (a record torn by a crash, a last line
  /// written by hand) gets one first, in the same write, so the record always
  /// starts a line of its own and nothing is glued to what was there. A file
  /// that this call created is on disk, its folder synced, before it returns.
  Status append(AppFile file, std::string_view record) const;
  /// The same for the record that `pieces` hands over piece by piece; a
  /// `pieces` that stops fails the append, which then leaves nothing of it.
  Status append(AppFile file, const Env::Pieces& pieces) const;
  /// True iff the file is a regular file whose last byte is no line end: the
  /// next append will end that line first.
  bool ends_open(AppFile file) const;
  /// Reads the file's size, modification and change times and its inode.
  Status stamp(AppFile file, FileStamp* stamp) const;

 private:
  std::filesystem::path folder_;
};

/// Replaces the whole of `file` with `text`: written to a new file beside it
/// (readable by its owner only) under a name no other call uses, flushed to
/// disk and renamed over it, so a failure never leaves it half written and
/// calls side by side never take each other's file.
Status replace_file(const std::filesystem::path& file, std::string_view text);

#if !defined(_WIN32)
/// The same for `pieces` written one after another, not flushed to disk (for a
/// file whose reader checks it); stops, leaving `file` as it was, soon after
/// `abandon` is set.
Status replace_file(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                    const std::atomic<bool>& abandon);
#endif

/// A small file of the folder, read and rewritten whole while an exclusive
/// lock on it is held: the advisory lock that the appends take, so processes
/// side by side take turns. The lock lasts as long as the object.
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  /// Opens the file, creating it empty (readable by its owner only), and waits
  /// for its lock. Never through a symbolic link; only a regular file. Where
  /// the file system has no locks the file is used unlocked.
  Status open(const std::filesystem::path& file);
  /// Reads the whole file; more than `most` bytes fail.
  Status read(std::string* text, std::size_t most) const;
  /// Replaces the file's contents with `text` and flushes it to disk.
  Status write(std::string_view text) const;

 private:
  std::filesystem::path path_;
#if defined(_WIN32)
  void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));  // none
#else
  int fd_ = -1;
#endif
};

/// The folder that holds the running program.
std::filesystem::path program_folder();

/// Returns a path as Windows-1252 text for messages.
std::string path_text(const std::filesystem::path& path);
/// The same between double quotes.
std::string quoted_path_text(const std::filesystem::path& path);
/// Returns a path as UTF-8 text.
std::string path_utf8(const std::filesystem::path& path);
/// The path that the UTF-8 text names, on every platform.
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace ilvea
