// WeeChat's command pipe as the IRC link on POSIX systems.
//
// WeeChat's fifo plugin reads the pipe weechat_fifo_<pid> and runs every line
// "*text\n" as if it were typed in the current buffer: text is said in the
// channel, a line that begins with "/" is run as a command.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/irc_link.h"

namespace ilvea {

/// The folders where WeeChat puts its pipe, from the environment: $WEECHAT_HOME,
/// the runtime folder ($XDG_RUNTIME_DIR/weechat, else the cache folder), the
/// data folder and the old ~/.weechat. Folders whose variables are unset are left out.
std::vector<std::filesystem::path> weechat_fifo_folders();

/// Returns the newest live pipe among `folders`: an entry weechat_fifo_<pid> that
/// is a FIFO owned by this user, whose <pid> is a running process, with the
/// latest modification time. Returns an empty path when there is none.
std::filesystem::path find_weechat_fifo(const std::vector<std::filesystem::path>& folders);

/// A link that writes each text as one line to the pipe at `fifo`, or, when
/// `fifo` is empty, to the pipe that find_weechat_fifo(`folders`) finds at the
/// time of each relay. Either must be a FIFO owned by this user. Each line goes
/// whole or not at all. The pipe stays open between relays while it is the same one.
std::unique_ptr<IrcLink> make_fifo_link(std::filesystem::path fifo,
                                        std::vector<std::filesystem::path> folders);

}  // namespace ilvea
