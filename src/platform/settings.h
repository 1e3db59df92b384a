// ilvea.ini: the program's settings, in the application folder.
//
// A plain INI file: "[section]" headers, "key = value" lines, comments that begin
// with ";" or "#", blank lines. Section and key names are letters, digits, "_"
// and "-", matched as written; keys are read as "section.key". Unknown keys
// are kept when the file is written again. A file with any other line is
// damaged: its settings are still read, and damage() says where.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace ilvea {

class Settings {
 public:
  /// The settings file of an application folder.
  static std::filesystem::path file_in(const std::filesystem::path& folder);

  /// Reads the settings file; a missing file gives empty settings, and anything
  /// but a regular file fails. Lines that are not understood are kept as they
  /// are and otherwise ignored.
  static Status load(const std::filesystem::path& file, Settings* settings);
  /// Parses the text of a settings file.
  static Settings parse(std::string_view text);

  /// Empty when every line is understood; else which line is not (Windows-1252).
  const std::string& damage() const { return damage_; }
  /// Where a key that differs from "section.key" only in case, or the same key
  /// under another section, is written (Windows-1252), if anywhere.
  std::optional<std::string> spelled_otherwise(std::string_view name) const;

  /// The value of "section.key", if set.
  std::optional<std::string> get(std::string_view name) const;
  /// Sets "section.key", adding the section where it is missing.
  void set(std::string_view name, std::string_view value);

  /// The file's text, with the changes made.
  std::string text() const;
  /// Writes the file through a temporary file, readable by its owner only,
  /// flushed to disk and renamed over it, so a failure never leaves it half
  /// written.
  Status save(const std::filesystem::path& file) const;

 private:
  struct Line {
    std::string text;     // as read or written
    std::string section;  // the section it stands in
    std::string key;      // empty for headers, comments and blank lines
    std::string value;
  };
  std::vector<Line> lines_;
  std::string damage_;
};

}  // namespace ilvea
