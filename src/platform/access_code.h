// The access code that unlocks the bot menu.
//
// Only a salted hash of the code is stored, in ilvea.ini ("bot.access_code").
// Every analysed line is checked against it, so the check must cost nothing for
// ordinary chat: a code is one word (no blank, period or "?"), a line that holds
// any of these is rejected at once, and the last few verdicts are remembered.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"

namespace ilvea {

class AccessCode {
 public:
  /// The settings key that holds the stored hash.
  static constexpr char kSettingName[] = "bot.access_code";

  /// Checks lines against a stored hash; an empty or unreadable one matches nothing.
  explicit AccessCode(std::string stored_hash);
  /// Reads the stored hash from the settings of an application folder, falling
  /// back to the hash of the default code when none is set. When the settings
  /// cannot be read, no code matches.
  static AccessCode from_folder(const std::filesystem::path& folder);
  /// The stored hash of the default code.
  static const char* default_hash();

  /// Returns an empty text when `code` (Windows-1252) may be an access code, or
  /// else what is wrong with it.
  static std::string check_new_code(std::string_view code);
  /// Stores the hash of a new code in the settings of an application folder.
  static Status store(const std::filesystem::path& folder, std::string_view code);

  /// Returns true iff `line` is the access code.
  bool matches(std::string_view line);

 private:
  std::string stored_hash_;
  std::vector<std::pair<std::string, bool>> recent_;  // newest last
};

}  // namespace ilvea
