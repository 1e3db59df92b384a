/*
 * Looks up commands, controls and positions in the constant window tables, and builds the caption
 * from the program's version. The lookups go through the tables in order and the first match wins;
 * an id that is not found gives kNone or a null pointer.
 */
#include "app/window_table.h"

#include "app/command_line.h"

namespace ilvea {
namespace {

constexpr char kCaptionPrefix[] = "Ilvea - Simulazione AI - mIRCBot - By Ostrevi Versione ";

Command command_in(std::span<const MenuEntry> entries, int id) {
  for (const MenuEntry& entry : entries) {
    // Id 0 never matches, but the entries below such an entry are still searched, each before its
    // next sibling.
    if (entry.id == id && id != 0) return entry.command;
    if (const Command found = command_in(entry.entries, id); found != Command::kNone) return found;
  }
  return Command::kNone;
}

}  // namespace

std::string chat_window_caption(std::string_view decimal_separator) {
  // The number is the program's version, as --version prints it.
  std::string caption = kCaptionPrefix;
  for (const char c : program_version()) {
    if (c == '.') {
      // Every point is replaced, not just the first: with "," a version "1.2.3" reads "1,2,3".
      caption += decimal_separator;
    } else {
      caption += c;
    }
  }
  return caption;
}

Command command_of(int id) {
  // Relies on the tool buttons having consecutive ids from kIdButton1 on, as many as kToolButtons
  // has elements.
  if (id >= kIdButton1 && id < kIdButton1 + static_cast<int>(std::size(kToolButtons))) {
    return Command::kNewChat;  // whichever button it is
  }
  for (const Control& control : kChatWindowControls) {
    if (control.id == id) return control.command;
  }
  return command_in(kMenuBar, id);
}

const Control* options_control(int id) {
  for (const Control& control : kOptionsWindowControls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

Twips within_window(const Control& control) {
  Twips place = control.place;
  place.left += kSSTab1.left;
  place.top += kSSTab1.top;
  // Adds the offset of one frame only, not of a frame around it. A control whose frame id matches
  // no control keeps just the offset of the tab.
  if (const Control* frame = options_control(control.frame)) {
    place.left += frame->place.left;
    place.top += frame->place.top;
  }
  return place;
}

}  // namespace ilvea
