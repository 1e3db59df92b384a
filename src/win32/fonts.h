// The fonts that the windows name, each with substitutes that Windows (or
// Wine) has when the named one is missing.
#pragma once

#include "win32/wnd.h"

namespace ilvea::win32 {

enum class FontKind {
  kWindow,  // the windows' own font: "MS Sans Serif" 8.25 pt
  kText,    // text boxes, labels and frames that name one: "MS Sans Serif" 9.75 pt
  kScript,  // the options window's title label: "Mural Script" 20.25 pt, bold, italic
  kHelp,    // the help text: "Serpentine" 12 pt
};

/// The font of `kind` at `dpi`.
Font make_font(FontKind kind, UINT dpi);

}  // namespace ilvea::win32
