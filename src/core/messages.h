// Texts that both front ends show outside the transcript.
#pragma once

#include <string>

namespace ilvea {

/// The help text of the options window's "Istruzioni" tab, Windows-1252.
std::string help_text();

/// The text of the version message box, Windows-1252.
std::string version_message();

/// The number written into the main window's caption after the fixed text; the
/// front end writes it in the regional number format.
inline constexpr double kCaptionVersion = 0.2;
inline constexpr char kCaptionPrefix[] = "Ilvea - Simulazione AI - mIRCBot - By Ostrevi Versione ";

/// The project's contact address, at the end of the version message.
inline constexpr char kContactAddress[] = "ilvea-dev@lists.example.org";

}  // namespace ilvea
