// mIRC's DDE server as the IRC link on Windows.
//
// mIRC runs every text poked on service "mIRC", topic "COMMAND" as if it were
// typed in its current window: text is said, a line that begins with "/" is run
// as a command.
#pragma once

#include <memory>

#include "platform/irc_link.h"

namespace ilvea {

/// A DDE client of service "mIRC", topic "COMMAND": the first relay opens the
/// conversation, which is kept while the server answers; each text is one poke
/// of CF_TEXT (the Windows-1252 bytes, NUL-terminated) with an empty item name.
std::unique_ptr<IrcLink> make_dde_link();

}  // namespace ilvea
