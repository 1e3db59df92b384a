// AppHost: the part of a host that both front ends share, over the platform
// layer: the application folder's files, the access code, the letter voice, the
// IRC link and the local clock. A front end adds its transcript, event loop,
// bot mode, message boxes and the end of the program.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/host.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"
#include "platform/irc_link.h"
#include "platform/voice.h"

namespace ilvea {

class AppHost : public Host {
 public:
  /// With `fixed_clock` set, the local clock stands at that time.
  AppHost(AppFolder folder, AccessCode access_code, std::unique_ptr<Voice> voice,
          std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixed_clock);

  void speak(std::string_view sib) override;
  Status relay(std::string_view text, RelayKind kind) override;
  bool is_access_code(std::string_view line) override;
  TimeOfDay local_time() override;
  Status read_file(AppFile file, std::string* contents) override;
  Status append_file(AppFile file, std::string_view record) override;
  Status stamp_file(AppFile file, FileStamp* stamp) override;

 private:
  AppFolder folder_;
  AccessCode access_code_;
  std::unique_ptr<Voice> voice_;
  std::unique_ptr<IrcLink> link_;
  std::optional<TimeOfDay> fixed_clock_;
};

}  // namespace ilvea
