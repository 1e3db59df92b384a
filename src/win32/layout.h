// Where "Cosa so..." puts its controls, in twips, and the identifiers by which
// they are known (a test reads them too). The chat window's and the options
// window's are in the window table.
#pragma once

#include "app/window_table.h"
#include "win32/wnd.h"

namespace ilvea::win32 {

// "Cosa so...", the window of what Ilvea knows.
inline constexpr Twips kKnowledgePlace{2400, 1800, 8400, 7140};  // the client area's size
inline constexpr Twips kSearchLabel{120, 165, 1800, 300};
inline constexpr Twips kSearch{1980, 120, 6300, 345};
inline constexpr Twips kSentences{120, 585, 8160, 3300};
inline constexpr Twips kPreview{120, 3975, 8160, 480};
inline constexpr Twips kForget{6840, 4500, 1440, 420};
inline constexpr Twips kForgottenLabel{120, 4665, 3000, 300};
inline constexpr Twips kForgotten{120, 5025, 8160, 1440};
inline constexpr Twips kRestore{5280, 6600, 1440, 420};
inline constexpr Twips kClose{6840, 6600, 1440, 420};

enum KnowledgeId : int {
  kIdSearchLabel = 501,
  kIdSearch,
  kIdSentences,
  kIdPreview,
  kIdForget,
  kIdForgottenLabel,
  kIdForgotten,
  kIdRestore,
  kIdClose,
};

}  // namespace ilvea::win32
