#include "platform/access_code.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/access_code_rules.h"
#include "platform/app_folder.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

namespace ilvea {
namespace {

// Wrong candidates remembered; one more forgets the oldest.
constexpr std::size_t kRemembered = 64;
// The longest delay is 2^kLongestDelayStep seconds.
constexpr int kLongestDelayStep = 10;
// Wrong candidates counted at most; more change no delay.
constexpr long long kMostCounted = 1'000'000;
// A guard file longer than this is damaged.
constexpr std::size_t kLargestGuard = 4096;
constexpr char kLocks[] = "nessun codice sblocca il menu mIRCBot: ";
constexpr char kGuardHeader[] =
    "; Ilvea: codice di accesso salvato (stored), tentativi sbagliati (wrong) e l'ora\n"
    "; dell'ultimo (last_wrong, in ms dal 1970)\n[access]\n";

// What is wrong with settings that should hold the code, or nothing.
std::string settings_problem(const Settings& settings) {
  if (std::string damage = settings.damage(); !damage.empty()) return damage;
  if (std::optional<std::string> other = settings.spelled_otherwise(AccessCode::kSettingName)) {
    return *other + ": i nomi si scrivono \"[bot]\" e \"access_code\", in minuscolo";
  }
  return {};
}

long long milliseconds_of(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string tally_text(const AccessCode::Tally& tally) {
  return std::string(kGuardHeader) + "stored = " + (tally.stored ? "1" : "0") +
         "\nwrong = " + std::to_string(tally.wrong) +
         "\nlast_wrong = " + std::to_string(tally.last_wrong) + "\n";
}

bool read_number(const Settings& settings, std::string_view name, long long most,
                 long long* number) {
  const std::optional<std::string> text = settings.get(name);
  if (!text) return false;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, *number);
  return error == std::errc() && at == end && *number >= 0 && *number <= most;
}

// Reads the guard file's text; an empty text is a folder's first tally.
bool read_tally(std::string_view text, AccessCode::Tally* tally) {
  *tally = {};
  if (text.empty()) return true;
  const Settings settings = Settings::parse(text);
  long long stored = 0;
  if (!settings.damage().empty() || !read_number(settings, "access.stored", 1, &stored) ||
      !read_number(settings, "access.wrong", kMostCounted, &tally->wrong) ||
      !read_number(settings, "access.last_wrong", std::numeric_limits<long long>::max(),
                   &tally->last_wrong)) {
    return false;
  }
  tally->stored = stored == 1;
  return true;
}

// The guard file, locked and read. A damaged one, torn or edited, is read
// and written again as the safest tally: a code may have been stored, and a
// pause starts now.
Status open_guard(const std::filesystem::path& file, long long now, LockedFile* guard,
                  AccessCode::Tally* tally) {
  if (Status status = guard->open(file); !status.ok()) return status;
  std::string text;
  if (guard->read(&text, kLargestGuard).ok() && read_tally(text, tally)) return Status::Ok();
  *tally = {true, AccessCode::kFreeTries, now};
  return guard->write(tally_text(*tally));
}

// How long a pause still lasts, in ms; 0 when there is none.
long long pause_left(const AccessCode::Tally& tally, long long now) {
  if (tally.wrong < AccessCode::kFreeTries) return 0;
  const long long step =
      std::min<long long>(tally.wrong - AccessCode::kFreeTries, kLongestDelayStep);
  return std::max(0LL, tally.last_wrong + (1000LL << step) - now);
}

AccessVerdict locked_verdict(std::string reason) {
  return {AccessVerdict::Kind::kLocked, 0, std::move(reason)};
}

}  // namespace

std::filesystem::path AccessCode::guard_file_in(const std::filesystem::path& folder) {
  return folder / ".ilvea_accesso";
}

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

AccessCode AccessCode::from_settings(const Settings& settings, std::string* problem,
                                     bool code_was_stored) {
  problem->clear();
  const std::string damage = settings_problem(settings);
  if (!damage.empty()) {
    *problem = kLocks + damage;
    return locked();
  }
  const std::optional<std::string> stored = settings.get(kSettingName);
  if (!stored && code_was_stored) {
    *problem = std::string(kLocks) +
               "ilvea.ini non contiene pi\xF9 il codice salvato (\"access_code\" nella sezione "
               "\"[bot]\"): salvalo di nuovo con --set-access-code";
    return locked();
  }
  if (!stored) return AccessCode();
  if (const std::string wrong = stored_hash_problem(*stored); !wrong.empty()) {
    *problem = kLocks + std::string("il codice salvato in ilvea.ini ") + wrong;
    return locked();
  }
  if (is_older_form(*stored)) {
    *problem =
        "il codice di accesso \xE8 salvato in una forma vecchia e pi\xF9 debole: salvalo di nuovo "
        "con --set-access-code";
  }
  return AccessCode(*stored);
}

AccessCode AccessCode::open(const std::filesystem::path& folder, std::string* problem) {
  problem->clear();
  const std::filesystem::path guard_file = guard_file_in(folder);
  LockedFile guard;
  Tally tally;
  if (Status status =
          open_guard(guard_file, milliseconds_of(std::chrono::system_clock::now()), &guard, &tally);
      !status.ok()) {
    *problem = kLocks + status.message();
    return locked();
  }
  Settings settings;
  if (Status loaded = Settings::load(Settings::file_in(folder), &settings); !loaded.ok()) {
    *problem = kLocks + loaded.message();
    return locked();
  }
  AccessCode code = from_settings(settings, problem, tally.stored);
  // Settings written before the guard file was kept hold a code stored by hand
  // or by an older version: from now on they are guarded as well.
  if (code.kind_ == Kind::kStored && !tally.stored) {
    tally.stored = true;
    if (Status saved = guard.write(tally_text(tally)); !saved.ok()) {
      *problem = kLocks + saved.message();
      return locked();
    }
  }
  code.guard_file_ = guard_file;
  return code;
}

Status AccessCode::check_new_code(std::string_view code) {
  const std::string problem = access_code_rule_problem(code);
  return problem.empty() ? Status::Ok() : Status::InvalidArgument(problem);
}

Status AccessCode::store(const std::filesystem::path& folder, std::string_view code) {
  if (Status status = check_new_code(code); !status.ok()) return status;
  // Under the guard file's lock a second store waits for this one, so the
  // settings it reads and replaces are those this one wrote.
  LockedFile guard;
  Tally tally;
  if (Status status = open_guard(guard_file_in(folder),
                                 milliseconds_of(std::chrono::system_clock::now()), &guard, &tally);
      !status.ok()) {
    return status;
  }
  const std::filesystem::path file = Settings::file_in(folder);
  Settings settings;
  if (Status status = Settings::load(file, &settings); !status.ok()) return status;
  // A code stored into damaged settings would unlock nothing either.
  if (const std::string damage = settings_problem(settings); !damage.empty()) {
    return Status::IoError("correggi prima le impostazioni: " + damage);
  }
  const std::optional<std::string> hash = hash_password(code);
  if (!hash) return Status::IoError("impossibile calcolare l'hash del codice di accesso");
  // Marked first: settings that then fail to be written lock, rather than
  // falling back to the default.
  if (Status status = guard.write(tally_text({true, 0, 0})); !status.ok()) return status;
  settings.set(kSettingName, *hash);
  return settings.save(file);
}

bool AccessCode::verify(std::string_view candidate) const {
  switch (kind_) {
    case Kind::kDefault:
      return candidate == kDefaultCode;
    case Kind::kStored:
      return verify_password(candidate, stored_hash_);
    case Kind::kLocked:
      break;
  }
  return false;
}

std::optional<AccessCode::Digest> AccessCode::digest(std::string_view candidate) const {
  Digest digest{};
  const std::string_view key(reinterpret_cast<const char*>(digest_key_.data()), digest_key_.size());
  if (!pbkdf2_sha256(candidate, key, 1, digest.data(), digest.size())) return std::nullopt;
  return digest;
}

AccessVerdict AccessCode::check(std::string_view candidate) {
  if (kind_ == Kind::kLocked) return locked_verdict({});
  if (!could_be_access_code(candidate)) return {};
  if (!guard_file_) {
    return check_with(
        &tally_, [] { return Status::Ok(); }, candidate);
  }
  LockedFile guard;
  Tally tally;
  if (Status status = open_guard(*guard_file_, milliseconds_of(clock_()), &guard, &tally);
      !status.ok()) {
    return locked_verdict(kLocks + status.message());
  }
  return check_with(
      &tally, [&] { return guard.write(tally_text(tally)); }, candidate);
}

AccessVerdict AccessCode::check_with(Tally* tally, const std::function<Status()>& save,
                                     std::string_view candidate) {
  const long long now = milliseconds_of(clock_());
  // A clock set back starts the pause again from now, rather than for as long
  // as it was set back.
  if (tally->last_wrong > now) {
    tally->last_wrong = now;
    if (Status saved = save(); !saved.ok()) return locked_verdict(kLocks + saved.message());
  }
  if (const long long left = pause_left(*tally, now); left > 0) {
    return {AccessVerdict::Kind::kPaused, (left + 999) / 1000, {}};
  }
  const std::optional<Digest> seen = digest(candidate);
  if (seen && std::find(wrong_.begin(), wrong_.end(), *seen) != wrong_.end()) return {};
  // Counted as wrong before it is checked: a run ended during the check has
  // spent the candidate all the same.
  const Tally before = *tally;
  tally->wrong = std::min(tally->wrong + 1, kMostCounted);
  tally->last_wrong = now;
  if (Status saved = save(); !saved.ok()) return locked_verdict(kLocks + saved.message());
  if (verify(candidate)) {
    *tally = before;
    tally->wrong = 0;
    static_cast<void>(save());  // a count that stays is only a later pause
    return {AccessVerdict::Kind::kRight, 0, {}};
  }
  if (seen) {
    if (wrong_.size() == kRemembered) wrong_.pop_front();
    wrong_.push_back(*seen);
  }
  return {};
}

}  // namespace ilvea
