// The access code that unlocks the bot menu.
//
// Only a salted slow hash of the code is stored, in ilvea.ini
// ("bot.access_code"). Beside it the guard file, .ilvea_accesso (readable by
// its owner only), records that a code has been stored and counts the wrong
// candidates. The default code, 52907418, holds only in a folder that never
// had a code of its own: once one has been stored, settings that lose it, cut
// short, misspelled, unreadable or otherwise damaged, lock the bot menu until
// a code is stored again.
//
// Only a candidate (core/access_code_rules.h) is checked. After five wrong
// candidates each new one waits for a delay that doubles, from 1 s up to about
// 17 min, counted from the last wrong one; meanwhile a candidate is not
// checked and the verdict says how long to wait. The count and its time are
// kept in the guard file and read and written under its lock, so that
// restarts and processes side by side guess no faster than one. A wrong
// candidate already seen in this run is not counted again (it is remembered as
// a keyed digest, never as text).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/status.h"

namespace ilvea {

class Settings;

class AccessCode {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  /// The settings key that holds the stored hash.
  static constexpr char kSettingName[] = "bot.access_code";
  /// The code that holds while none has ever been stored.
  static constexpr char kDefaultCode[] = "52907418";
  /// Wrong candidates checked at once before the delays begin.
  static constexpr int kFreeTries = 5;
  /// The guard file of an application folder.
  static std::filesystem::path guard_file_in(const std::filesystem::path& folder);

  /// The default code, counting in memory.
  AccessCode();
  /// Checks candidates against a stored hash, counting in memory; an empty or
  /// unreadable one matches nothing.
  explicit AccessCode(std::string stored_hash);
  /// A code that nothing matches.
  static AccessCode locked();
  /// The code that the settings hold, counting in memory. When they are
  /// damaged (lines that are not settings, the code's names spelled otherwise,
  /// a stored hash that is not understood or asks too much), or when they hold
  /// none although `code_was_stored`, nothing matches, and `problem` says why;
  /// when the stored hash is of the older form `problem` says so too, and it
  /// still matches.
  static AccessCode from_settings(const Settings& settings, std::string* problem,
                                  bool code_was_stored = false);
  /// The code of an application folder, counting in its guard file: as
  /// from_settings, and settings that cannot be read, or a guard file that
  /// cannot be used, lock too.
  static AccessCode open(const std::filesystem::path& folder, std::string* problem);
  /// Succeeds when `code` (Windows-1252) may be an access code; otherwise fails
  /// with InvalidArgument, saying what is wrong with it.
  static Status check_new_code(std::string_view code);
  /// Stores the hash of a new code in the settings of an application folder,
  /// under the guard file's lock, and starts the count again. Succeeds only
  /// when the new code is stored.
  static Status store(const std::filesystem::path& folder, std::string_view code);

  /// Checks a candidate.
  AccessVerdict check(std::string_view candidate);

  /// For tests: the clock that times the delays.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  /// What the guard file holds.
  struct Tally {
    bool stored = false;       // a code has been stored in this folder
    long long wrong = 0;       // wrong candidates since the last right one
    long long last_wrong = 0;  // when the last one came, in ms since 1970
  };

 private:
  enum class Kind { kDefault, kStored, kLocked };
  using Digest = std::array<unsigned char, 32>;

  AccessCode(Kind kind, std::string stored_hash);
  bool verify(std::string_view candidate) const;
  std::optional<Digest> digest(std::string_view candidate) const;
  AccessVerdict check_with(Tally* tally, const std::function<Status()>& save,
                           std::string_view candidate);

  Kind kind_;
  std::string stored_hash_;
  std::optional<std::filesystem::path> guard_file_;  // where the count is kept, if anywhere
  Tally tally_;                                      // the count kept in memory
  std::array<unsigned char, 16> digest_key_{};       // random for each run
  std::deque<Digest> wrong_;                         // the last wrong candidates, newest last
  Clock clock_ = [] { return std::chrono::system_clock::now(); };
};

}  // namespace ilvea
