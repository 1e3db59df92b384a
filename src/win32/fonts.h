// The fonts that the windows name, each with substitutes that Windows (or
// Wine) has when the named one is missing.
#pragma once

#include "app/window_table.h"
#include "win32/wnd.h"

namespace ilvea::win32 {

/// The font of `kind` at `dpi`.
Font make_font(FontKind kind, UINT dpi);

}  // namespace ilvea::win32
