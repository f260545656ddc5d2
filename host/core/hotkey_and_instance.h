// The widget hotkey and the hand-over of a second launch: two more ways
// back to a hidden widget.
#pragma once

#include "core/app.h"
#include "platform/hotkey.h"
#include "platform/single_instance.h"

namespace zwc {

// Control+Alt+Shift+W, by key position.
inline constexpr Shortcut kWidgetShortcut{kModControl | kModAlt | kModShift, PhysicalKey::kW};

// A press toggles the widget; a release does nothing.
void on_hotkey(App& app, const HotkeyEvent& event);

// Brings the running widget forward; the launch's arguments are ignored.
void on_second_instance(App& app, const SecondLaunch& launch);

}  // namespace zwc
