#include "platform/app_host.h"

#include <chrono>
#include <ctime>

namespace ilvea {

AppHost::AppHost(AppFolder folder, AccessCode access_code, std::unique_ptr<Voice> voice,
                 std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixed_clock)
    : folder_(std::move(folder)),
      access_code_(std::move(access_code)),
      voice_(std::move(voice)),
      link_(std::move(link)),
      fixed_clock_(fixed_clock) {}

void AppHost::speak(std::string_view sib) { voice_->speak(sib); }

Status AppHost::relay(std::string_view text, RelayKind kind) { return link_->relay(text, kind); }

bool AppHost::is_access_code(std::string_view line) { return access_code_.matches(line); }

TimeOfDay AppHost::local_time() {
  if (fixed_clock_) return *fixed_clock_;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

Status AppHost::read_file(AppFile file, std::string* contents) {
  return folder_.read(file, contents);
}

Status AppHost::append_file(AppFile file, std::string_view record) {
  return folder_.append(file, record);
}

Status AppHost::stamp_file(AppFile file, FileStamp* stamp) { return folder_.stamp(file, stamp); }

}  // namespace ilvea
