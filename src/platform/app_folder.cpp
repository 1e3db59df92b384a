/*
 * Maps each AppFile to its name on disk and converts paths between the system's form, UTF-8 and
 * the Windows-1252 of the messages.
 */
#include "platform/app_folder.h"

#include "core/text.h"

namespace ilvea {

const char* AppFolder::file_name(AppFile file) {
  switch (file) {
    case AppFile::kKnowledge:
      return "replicante.txt";
    case AppFile::kNames:
      return "voc.ilvea.txt";
    case AppFile::kLog:
      return "IlveaLOG.txt";
    case AppFile::kForgotten:
      return "dimenticate.txt";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::string AppFolder::describe(AppFile file) const {
  return std::string("\"") + file_name(file) + "\" nella cartella \"" + path_text(folder_) + "\"";
}

Status AppFolder::append(AppFile file, std::string_view record) const {
  // The lambda holds only a view of the record, which is enough because the append runs it before
  // returning; handing back the sink's result lets a failed write stop the append.
  return append(file, [record](const TranscriptStore::Sink& sink) { return sink(record); });
}

std::string path_text(const std::filesystem::path& path) { return utf8_to_cp1252(path_utf8(path)); }

std::string quoted_path_text(const std::filesystem::path& path) {
  std::string text = "\"";
  text += path_text(path);
  text += '"';
  return text;
}

std::string path_utf8(const std::filesystem::path& path) {
  // u8string gives char8_t units, so the bytes are copied one by one into a plain string.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace ilvea
