// What screen readers say of the windows' controls: a name and a description
// for each, in Italian like the windows. Controls whose caption says what they
// are (labels, frames, the menu bar) are read by their caption.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ilvea::win32 {

struct AccessibleText {
  int id;    // the control's identifier
  int item;  // a toolbar button's command or a tab's position plus one; 0: the control
  std::wstring name;
  std::wstring description;
};

/// The names and descriptions of the windows' controls: the chat window's and
/// the options window's from the window table, and those of "Cosa so...".
const std::vector<AccessibleText>& accessible_texts();

/// Gives every control of `window` (at any depth) that the table names its
/// name and description. Returns false when Windows offers no service for it
/// (the controls then keep their usual names).
bool describe_controls(HWND window);

}  // namespace ilvea::win32
