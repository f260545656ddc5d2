// The tray icon and its menu, and the host's texts that follow the face's
// language (the menu's labels and the hotkey's action name).
#pragma once

#include <string>
#include <vector>

#include "core/app.h"
#include "core/translations.h"
#include "platform/tray.h"

namespace zwc {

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
