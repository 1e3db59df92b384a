// What screen readers say of the windows' controls: a name and a description
// for each, in Italian like the windows. Controls whose caption says what they
// are (labels, frames, the menu bar) are read by their caption.
#pragma once

#include <windows.h>

#include <span>

namespace ilvea::win32 {

struct AccessibleText {
  int id;    // the control's identifier
  int item;  // a toolbar button's command or a tab's position plus one; 0: the control
  const wchar_t* name;
  const wchar_t* description;
};

/// The names and descriptions of both windows' controls.
std::span<const AccessibleText> accessible_texts();

/// Gives every control of `window` (at any depth) that the table names its
/// name and description. Returns false when Windows offers no service for it
/// (the controls then keep their usual names).
bool describe_controls(HWND window);

}  // namespace ilvea::win32
