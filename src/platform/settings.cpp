#include "platform/settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/app_folder.h"

namespace ilvea {
namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool is_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void split_name(std::string_view name, std::string* section, std::string* key) {
  const auto dot = name.rfind('.');
  *section = dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
  *key = std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

}  // namespace

std::filesystem::path Settings::file_in(const std::filesystem::path& folder) {
  return folder / "ilvea.ini";
}

Settings Settings::parse(std::string_view text) {
  Settings settings;
  std::string section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    start = end + 1;

    Line line{std::string(raw), section, {}, {}};
    const std::string_view content = trim(raw);
    // Names are checked; a value is any text up to the line end.
    bool understood = true;
    if (content.empty() || content.front() == ';' || content.front() == '#') {
      // A blank line or a comment.
    } else if (content.front() == '[') {
      const std::string_view name =
          content.back() == ']' ? trim(content.substr(1, content.size() - 2)) : std::string_view();
      understood = understood && is_name(name);
      section = std::string(name);
      line.section = section;
    } else if (const auto equals = content.find('='); equals != std::string_view::npos) {
      const std::string_view key = trim(content.substr(0, equals));
      understood = understood && is_name(key);
      if (understood) {
        line.key = std::string(key);
        line.value = std::string(trim(content.substr(equals + 1)));
      }
    } else {
      understood = false;
    }
    if (!understood && settings.damage_.empty()) {
      settings.damage_ = "la riga " + std::to_string(settings.lines_.size() + 1) +
                         " di ilvea.ini non \xE8 un'impostazione";
    }
    settings.lines_.push_back(std::move(line));
  }
  return settings;
}

Status Settings::load(const std::filesystem::path& file, Settings* settings) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    *settings = Settings();
    return Status::Ok();
  }
  // A device or a pipe may never end (/dev/zero) or block: only a regular file is read.
  if (!std::filesystem::is_regular_file(file, error)) {
    return Status::IoError("le impostazioni \"" + path_text(file) + "\" non sono un file regolare");
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in)
    return Status::IoError("impossibile leggere le impostazioni \"" + path_text(file) + "\"");
  *settings = parse(text.str());
  return Status::Ok();
}

std::optional<std::string> Settings::get(std::string_view name) const {
  std::string section, key;
  split_name(name, &section, &key);
  std::optional<std::string> value;
  for (const Line& line : lines_) {
    if (!line.key.empty() && line.section == section && line.key == key) value = line.value;
  }
  return value;
}

std::optional<std::string> Settings::spelled_otherwise(std::string_view name) const {
  std::string section, key;
  split_name(name, &section, &key);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.key.empty() || lower_ascii(line.key) != lower_ascii(key)) continue;
    if (line.section == section && line.key == key) continue;
    return "la riga " + std::to_string(i + 1) + " di ilvea.ini scrive \"" + line.key +
           "\" nella sezione \"[" + line.section + "]\"";
  }
  return std::nullopt;
}

void Settings::set(std::string_view name, std::string_view value) {
  std::string section, key;
  split_name(name, &section, &key);
  const std::string text = key + " = " + std::string(value);
  // Keys outside any section stand before the first header.
  std::size_t insert_at = section.empty() ? 0 : lines_.size();
  bool section_seen = section.empty();
  bool found = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    if (line.section != section) continue;
    if (line.key == key) {
      // A key written more than once by hand: every copy takes the value, so
      // the one that get() reads is the new one.
      line.text = text;
      line.value = std::string(value);
      found = true;
      continue;
    }
    // A new key goes after the section's header or its last key.
    if (!line.key.empty() || !section_seen) insert_at = i + 1;
    section_seen = true;
  }
  if (found) return;
  if (!section_seen) {
    if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back({"", "", {}, {}});
    lines_.push_back({"[" + section + "]", section, {}, {}});
    insert_at = lines_.size();
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                Line{text, section, key, std::string(value)});
}

std::string Settings::text() const {
  std::string out;
  for (const Line& line : lines_) {
    // A line that ends in a CR of its own keeps it: a CR before the LF would be
    // read as part of the line end, and the line would read otherwise.
    out += line.text;
    if (!line.text.empty() && line.text.back() == '\r') out += '\r';
    out += '\n';
  }
  return out;
}

Status Settings::save(const std::filesystem::path& file) const {
  Status status = replace_file(file, text());
  if (!status.ok()) {
    return Status::IoError("impossibile salvare le impostazioni: " + status.message());
  }
  return Status::Ok();
}

}  // namespace ilvea
