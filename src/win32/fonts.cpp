#include "win32/fonts.h"

namespace ilvea::win32 {
namespace {

// "MS Sans Serif" is on every Windows; the others stand in for it on a system
// that has lost it.
constexpr const wchar_t* kSansSerif[] = {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma",
                                         nullptr};
// A script face for "Mural Script": Windows' own, then those Linux installs for Wine.
constexpr const wchar_t* kScript[] = {L"Mural Script", L"Segoe Script",  L"Dancing Script",
                                      L"Z003",         L"Comic Sans MS", nullptr};
// A plain display face for "Serpentine".
constexpr const wchar_t* kHelp[] = {L"Serpentine", L"Segoe UI", L"URW Gothic", L"Tahoma", nullptr};

}  // namespace

Font make_font(FontKind kind, UINT dpi) {
  switch (kind) {
    case FontKind::kWindow:
      return make_font(kSansSerif, 8.25, dpi);
    case FontKind::kText:
      return make_font(kSansSerif, 9.75, dpi);
    case FontKind::kScript:
      return make_font(kScript, 20.25, dpi, true, true);
    case FontKind::kHelp:
      return make_font(kHelp, 12, dpi);
  }
  return {};
}

}  // namespace ilvea::win32
