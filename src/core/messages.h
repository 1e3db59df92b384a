// Texts that both front ends show outside the transcript.
#pragma once

#include <string>

namespace ilvea {

/// The help text of the options window's "Istruzioni" tab, Windows-1252.
std::string help_text();

/// The text of the version message box, Windows-1252.
std::string version_message();

/// Told when the sentences chosen to forget, or to restore, are no longer as
/// they were shown: another program or a second Ilvea changed the files since.
inline constexpr char kForgetChoiceGone[] =
    "Non ho dimenticato niente: la frase scelta \xE8 cambiata o non c'\xE8 pi\xF9. "
    "Guarda di nuovo cosa so.";
inline constexpr char kRestoreChoiceGone[] =
    "Non ho ripristinato niente: la frase scelta \xE8 cambiata o non \xE8 pi\xF9 fra quelle "
    "dimenticate. Guarda di nuovo cosa ho dimenticato.";

/// The project's contact address, at the end of the version message.
inline constexpr char kContactAddress[] = "ilvea-dev@lists.example.org";

}  // namespace ilvea
