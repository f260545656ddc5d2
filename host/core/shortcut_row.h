// The settings panel's "Keyboard shortcut" row: what the widget's hotkey can
// do on this desktop, and GNOME's own custom shortcut where the widget cannot
// hold a global key itself.
#pragma once

#include <string>

#include "core/app.h"

namespace zwc {

enum class ShortcutRow {
  kNone,   // the widget's own hotkey works wherever the focus is
  kGnome,  // GNOME: the widget's entry in GNOME's custom shortcuts
  kHint,   // elsewhere: bind the toggle command in the desktop's settings
};

ShortcutRow shortcut_row(App& app);

// [shortcut] {"action": "get" | "add" | "remove"}, answered with
// {"row": "none"|"gnome"|"hint", "command": text, "added": bool, "message": text}.
// "message" is what went wrong (a clash, no GNOME settings), empty otherwise;
// adding and removing act on GNOME only.
enum class ShortcutAction { kGet, kAdd, kRemove };
std::string run_shortcut_action(App& app, ShortcutAction action);

}  // namespace zwc
