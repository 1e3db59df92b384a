// Texts that both front ends show outside the transcript.
#pragma once

#include <string>

namespace ilvea {

/// The help text of the options window's "Istruzioni" tab, Windows-1252.
std::string help_text();

/// The text of the version message box, Windows-1252.
std::string version_message();

/// The project's contact address, at the end of the version message.
inline constexpr char kContactAddress[] = "ilvea-dev@lists.example.org";

}  // namespace ilvea
