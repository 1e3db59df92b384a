// The access code that unlocks the bot menu.
//
// Only a salted slow hash of the code is stored, in ilvea.ini
// ("bot.access_code"); with no such key the default code, 52907418, holds.
// Every analysed line is checked, so the check costs nothing for ordinary
// chat: only a line that meets the published rules for a code
// (core/access_code_rules.h) is hashed, and wrong verdicts are remembered for
// the run, as keyed digests, never as text. After five wrong candidates each
// new one waits for a delay that doubles, from 1 s up to about 17 min: meanwhile
// a candidate unlocks nothing and the chat goes on.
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

#include "core/status.h"

namespace ilvea {

class Settings;

class AccessCode {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// The settings key that holds the stored hash.
  static constexpr char kSettingName[] = "bot.access_code";
  /// The code that holds while none is stored.
  static constexpr char kDefaultCode[] = "52907418";
  /// Wrong candidates checked at once before the delays begin.
  static constexpr int kFreeTries = 5;

  /// The default code.
  AccessCode();
  /// Checks lines against a stored hash; an empty or unreadable one matches
  /// nothing.
  explicit AccessCode(std::string stored_hash);
  /// A code that nothing matches.
  static AccessCode locked();
  /// The code that the settings hold. When they are damaged (lines that are not
  /// settings, the code's names spelled otherwise, a stored hash that is not
  /// understood) nothing matches, and `problem` says why; when the stored hash
  /// is of the older form `problem` says so too, and it still matches.
  static AccessCode from_settings(const Settings& settings, std::string* problem);
  /// Succeeds when `code` (Windows-1252) may be an access code; otherwise fails
  /// with InvalidArgument, saying what is wrong with it.
  static Status check_new_code(std::string_view code);
  /// Stores the hash of a new code in the settings of an application folder.
  static Status store(const std::filesystem::path& folder, std::string_view code);

  /// Returns true iff `line` is the access code.
  bool matches(std::string_view line);

  /// For tests: the clock that times the delays.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

 private:
  enum class Kind { kDefault, kStored, kLocked };
  using Digest = std::array<unsigned char, 32>;

  AccessCode(Kind kind, std::string stored_hash);
  bool verify(std::string_view line) const;
  std::optional<Digest> digest(std::string_view line) const;

  Kind kind_;
  std::string stored_hash_;
  std::array<unsigned char, 16> digest_key_{};  // random for each run
  std::deque<Digest> wrong_;                    // the last wrong candidates, newest last
  int wrong_in_a_row_ = 0;
  std::chrono::steady_clock::time_point next_try_{};
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace ilvea
