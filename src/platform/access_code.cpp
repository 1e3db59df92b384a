#include "platform/access_code.h"

#include <algorithm>

#include "platform/app_folder.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

namespace ilvea {
namespace {

constexpr std::size_t kRemembered = 8;
constexpr std::size_t kLongestCode = 128;

bool could_be_code(std::string_view line) {
  if (line.empty() || line.size() > kLongestCode) return false;
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return c == ' ' || c == '.' || c == '?' || b < 0x20 || b == 0x7F;
  });
}

}  // namespace

AccessCode::AccessCode(std::string stored_hash) : stored_hash_(std::move(stored_hash)) {}

const char* AccessCode::default_hash() {
  // The hash of the default code, 52907418.
  return "pbkdf2-sha256$25000$rF3gQxU63fXL/"
         "9VUMNDCDA==$bK3BCHp28iEtB1CrP1nAlzZf585RRxyUK5iFeVKxc1E=";
}

AccessCode AccessCode::from_folder(const std::filesystem::path& folder) {
  Settings settings;
  // Settings that cannot be read may hold a code of the user's own: then no
  // code unlocks the bot menu, rather than the public default.
  if (!Settings::load(Settings::file_in(folder), &settings).ok()) return AccessCode("");
  if (auto stored = settings.get(kSettingName)) return AccessCode(*stored);
  return AccessCode(default_hash());
}

std::string AccessCode::check_new_code(std::string_view code) {
  if (code.empty()) return "il codice di accesso non pu\xF2 essere vuoto";
  if (code.size() > kLongestCode) return "il codice di accesso \xE8 troppo lungo";
  if (!could_be_code(code)) {
    return "il codice di accesso \xE8 una sola parola: niente spazi, punti, \"?\" o caratteri di "
           "controllo";
  }
  return {};
}

Status AccessCode::store(const std::filesystem::path& folder, std::string_view code) {
  const std::string problem = check_new_code(code);
  if (!problem.empty()) return Status::IoError(problem);
  const std::optional<std::string> hash = hash_password(code);
  if (!hash) return Status::IoError("impossibile calcolare l'hash del codice di accesso");
  const std::filesystem::path file = Settings::file_in(folder);
  Settings settings;
  if (Status status = Settings::load(file, &settings); !status.ok()) return status;
  settings.set(kSettingName, *hash);
  return settings.save(file);
}

bool AccessCode::matches(std::string_view line) {
  if (!could_be_code(line)) return false;
  for (const auto& [text, verdict] : recent_) {
    if (text == line) return verdict;
  }
  const bool verdict = verify_password(line, stored_hash_);
  if (recent_.size() == kRemembered) recent_.erase(recent_.begin());
  recent_.emplace_back(line, verdict);
  return verdict;
}

}  // namespace ilvea
