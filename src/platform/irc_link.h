// The link to the user's IRC client, behind the engine's relay.
//
// Each link lives in a file named for its technology (link_fifo.cpp for
// WeeChat's command pipe, link_dde.cpp for mIRC's DDE server); CMake builds the
// ones the platform has, and make_irc_link picks one by the settings.
#pragma once

#include <memory>
#include <string_view>

#include "core/env.h"
#include "core/status.h"

namespace ilvea {

class Settings;

/// The settings key that names the link: "fifo" or "dde". Its default is the
/// platform's usual one (DDE on Windows, the pipe elsewhere).
inline constexpr char kLinkSetting[] = "irc.link";
/// The settings key that holds the path of WeeChat's pipe; unset, the newest
/// live pipe of a running WeeChat is looked for at each relay.
inline constexpr char kFifoSetting[] = "irc.fifo";

class IrcLink {
 public:
  virtual ~IrcLink() = default;
  /// Delivers one text (Windows-1252) to the client and returns when it is
  /// delivered. A kSay text is sent so that the client says it; a kCommand text
  /// is run by the client as typed. Fails with an Unavailable status whose
  /// message (Windows-1252) says why the client was not reached.
  virtual Status relay(std::string_view text, RelayKind kind) = 0;
};

/// The link that the settings choose. A link name this build does not have
/// gives a link whose every relay fails and says so.
std::unique_ptr<IrcLink> make_irc_link(const Settings& settings);

}  // namespace ilvea
