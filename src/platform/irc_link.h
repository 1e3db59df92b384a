// The link to the user's IRC client, behind the engine's relay.
#pragma once

#include <memory>
#include <string_view>

#include "core/host.h"
#include "core/status.h"

namespace ilvea {

class Settings;

class IrcLink {
 public:
  virtual ~IrcLink() = default;
  /// Delivers one text (Windows-1252) to the client and returns when it is
  /// delivered; fails with a message that says why the client was not reached.
  virtual Status relay(std::string_view text, RelayKind kind) = 0;
};

/// The link that the settings choose.
std::unique_ptr<IrcLink> make_irc_link(const Settings& settings);

}  // namespace ilvea
