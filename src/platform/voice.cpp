#include "platform/voice.h"

#include <string>

#include "core/text.h"
#include "platform/app_folder.h"

namespace ilvea {
namespace {

// Characters that no platform lets stand alone in a file name, or that would
// name the folder itself or another one.
bool can_name_file(unsigned char c) {
  if (is_control_1252(static_cast<char>(c))) return false;
  return std::string_view(" ./\\?*:\"<>|").find(static_cast<char>(c)) == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> letter_sound_path(const std::filesystem::path& sounds,
                                                       std::string_view sib) {
  if (sib.size() != 1 || !can_name_file(static_cast<unsigned char>(sib[0]))) return std::nullopt;
  return sounds / path_from_utf8(cp1252_to_utf8(sib));
}

}  // namespace ilvea
