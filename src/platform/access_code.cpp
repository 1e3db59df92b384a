#include "platform/access_code.h"

#include <algorithm>

#include "core/access_code_rules.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

namespace ilvea {
namespace {

// Wrong candidates remembered; one more forgets the oldest.
constexpr std::size_t kRemembered = 64;
// The longest delay is 2^kLongestDelayStep seconds.
constexpr int kLongestDelayStep = 10;

// What is wrong with settings that should hold the code, or nothing.
std::string settings_problem(const Settings& settings) {
  if (std::string damage = settings.damage(); !damage.empty()) return damage;
  if (std::optional<std::string> other = settings.spelled_otherwise(AccessCode::kSettingName)) {
    return *other + ": i nomi si scrivono \"[bot]\" e \"access_code\", in minuscolo";
  }
  return {};
}

}  // namespace

AccessCode::AccessCode() : AccessCode(Kind::kDefault, {}) {}

AccessCode::AccessCode(std::string stored_hash)
    : AccessCode(Kind::kStored, std::move(stored_hash)) {
  if (!stored_hash_problem(stored_hash_).empty()) kind_ = Kind::kLocked;
}

AccessCode::AccessCode(Kind kind, std::string stored_hash)
    : kind_(kind), stored_hash_(std::move(stored_hash)) {
  // Without a random key the digests are merely unkeyed: they still tell
  // candidates apart.
  if (!random_bytes(digest_key_.data(), digest_key_.size())) digest_key_.fill(0);
}

AccessCode AccessCode::locked() { return AccessCode(Kind::kLocked, {}); }

AccessCode AccessCode::from_settings(const Settings& settings, std::string* problem) {
  problem->clear();
  const std::string damage = settings_problem(settings);
  if (!damage.empty()) {
    *problem = "nessun codice sblocca il menu mIRCBot: " + damage;
    return locked();
  }
  const std::optional<std::string> stored = settings.get(kSettingName);
  if (!stored) return AccessCode();
  if (const std::string wrong = stored_hash_problem(*stored); !wrong.empty()) {
    *problem = "nessun codice sblocca il menu mIRCBot: il codice salvato in ilvea.ini " + wrong;
    return locked();
  }
  if (is_older_form(*stored)) {
    *problem =
        "il codice di accesso \xE8 salvato in una forma vecchia e pi\xF9 debole: salvalo di nuovo "
        "con --set-access-code";
  }
  return AccessCode(*stored);
}

Status AccessCode::check_new_code(std::string_view code) {
  const std::string problem = access_code_rule_problem(code);
  return problem.empty() ? Status::Ok() : Status::InvalidArgument(problem);
}

Status AccessCode::store(const std::filesystem::path& folder, std::string_view code) {
  if (Status status = check_new_code(code); !status.ok()) return status;
  const std::filesystem::path file = Settings::file_in(folder);
  Settings settings;
  if (Status status = Settings::load(file, &settings); !status.ok()) return status;
  // A code stored into damaged settings would unlock nothing either.
  if (const std::string damage = settings_problem(settings); !damage.empty()) {
    return Status::IoError("correggi prima le impostazioni: " + damage);
  }
  const std::optional<std::string> hash = hash_password(code);
  if (!hash) return Status::IoError("impossibile calcolare l'hash del codice di accesso");
  settings.set(kSettingName, *hash);
  return settings.save(file);
}

bool AccessCode::verify(std::string_view line) const {
  switch (kind_) {
    case Kind::kDefault:
      return line == kDefaultCode;
    case Kind::kStored:
      return verify_password(line, stored_hash_);
    case Kind::kLocked:
      break;
  }
  return false;
}

std::optional<AccessCode::Digest> AccessCode::digest(std::string_view line) const {
  Digest digest{};
  const std::string_view key(reinterpret_cast<const char*>(digest_key_.data()), digest_key_.size());
  if (!pbkdf2_sha256(line, key, 1, digest.data(), digest.size())) return std::nullopt;
  return digest;
}

bool AccessCode::matches(std::string_view line) {
  if (kind_ == Kind::kLocked || !could_be_access_code(line)) return false;
  const std::optional<Digest> seen = digest(line);
  if (seen && std::find(wrong_.begin(), wrong_.end(), *seen) != wrong_.end()) return false;
  if (wrong_in_a_row_ >= kFreeTries && clock_() < next_try_) return false;
  if (verify(line)) {
    wrong_in_a_row_ = 0;
    return true;
  }
  if (seen) {
    if (wrong_.size() == kRemembered) wrong_.pop_front();
    wrong_.push_back(*seen);
  }
  if (++wrong_in_a_row_ >= kFreeTries) {
    const int step = std::min(wrong_in_a_row_ - kFreeTries, kLongestDelayStep);
    next_try_ = clock_() + std::chrono::seconds(std::int64_t{1} << step);
  }
  return false;
}

}  // namespace ilvea
