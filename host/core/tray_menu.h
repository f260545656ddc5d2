// The notification-area icon's menu and its two handlers.
#pragma once

#include <string>
#include <vector>

#include "core/app.h"
#include "platform/tray.h"

namespace zwc {

inline constexpr const char* kTrayIconId = "main";
inline constexpr const char* kUiOpenEvent = "ui:open";
inline constexpr const char* kTraySitePath = "/?ref=world-clock-tray";

// The menu, in order: toggle, add, settings, separator, reset, separator,
// site, quit.
std::vector<MenuEntry> tray_menu_entries();

// A left-button release toggles the widget; every other event is ignored.
void on_tray_click(App& app, const TrayEvent& event);

// Acts on the activated item's id; an unknown id does nothing.
void on_tray_menu(App& app, const std::string& id);

}  // namespace zwc
