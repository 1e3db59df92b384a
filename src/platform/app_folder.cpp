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
  }
  return "";
}

std::string AppFolder::describe(AppFile file) const {
  return std::string("\"") + file_name(file) + "\" nella cartella \"" + path_text(folder_) + "\"";
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return utf8_to_cp1252(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

}  // namespace ilvea
