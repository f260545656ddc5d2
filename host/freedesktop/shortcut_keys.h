// The widget's shortcut as each desktop service spells it, and back as the
// text the user reads ("Ctrl+Alt+Shift+W", the order and names of KDE's
// and Qt's portable key text).
#pragma once

#include <string>
#include <string_view>

#include "platform/hotkey.h"

namespace zwc {

// "Ctrl+Alt+Shift+W".
std::string shortcut_keys(const Shortcut& shortcut);

// GNOME's binding: "<Control><Alt><Shift>w".
std::string gnome_binding(const Shortcut& shortcut);

// The shortcuts portal's preferred trigger: "CTRL+ALT+SHIFT+w".
std::string portal_trigger(const Shortcut& shortcut);

// A GNOME binding as the user reads it ("<Primary><Alt>F1" is "Ctrl+Alt+F1"); empty when it
// holds no key (switched off, or no binding at all).
std::string gnome_binding_keys(std::string_view binding);

}  // namespace zwc
