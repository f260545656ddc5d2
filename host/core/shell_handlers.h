// The routines behind the tray icon and its menu, the hotkey and a second
// launch: every way the user shows, hides or reaches the widget from outside
// the page.
#pragma once

#include <string>
#include <vector>

#include "core/app.h"
#include "core/translations.h"
#include "platform/hotkey.h"
#include "platform/single_instance.h"
#include "platform/tray.h"

namespace zwc {

// Shows and focuses the widget, visible or not.
void show_window(App& app);

// Hides the widget the user sees in front, raises and focuses one that is
// shown but covered and unfocused, shows and focuses a hidden one (a failed
// visibility query counts as hidden, a failed front query as in front).
void toggle_window(App& app);

// A press toggles the widget; a release does nothing.
void on_hotkey(App& app, const HotkeyEvent& event);

// A launch with this option toggles the running
// widget instead of showing it (a desktop's own keyboard settings can bind a
// key to it where the widget cannot hold a global key itself).
inline constexpr const char* kToggleOption = "--toggle";

// True when the arguments (the program's name first) hold kToggleOption.
bool asks_toggle(const std::vector<std::string>& args);

// Hands a launch's team files to the page (core/team_launch.h); otherwise
// toggles the running widget when the launch asks for it, brings it forward
// otherwise; every other argument is ignored.
void on_second_instance(App& app, const SecondLaunch& launch);

inline constexpr const char* kTrayIconId = "main";
inline constexpr const char* kUiOpenEvent = "ui:open";
inline constexpr const char* kTraySitePath = "/?ref=world-clock-tray";

// The menu, in order: toggle, add, settings, separator, reset, separator,
// site, quit.
// Labels in the language of `tr`.
std::vector<MenuEntry> tray_menu_entries(const Translations& tr = Translations{});

// The hotkey's action as the desktop lists it, in the language of `tr`.
std::string toggle_action_name(const Translations& tr);

// Uses the catalogue of `tag` (a tag is_language_tag() accepts; English
// without a catalogue) for the host's texts, relabels the tray menu and
// renames the hotkey's action.
void apply_language(App& app, const std::string& tag);

// A left-button release toggles the widget; every other event is ignored.
void on_tray_click(App& app, const TrayEvent& event);

// Acts on the activated item's id; an unknown id does nothing.
void on_tray_menu(App& app, const std::string& id);

}  // namespace zwc
