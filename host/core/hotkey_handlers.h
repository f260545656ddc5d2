// The hotkey's press, and the keys the page shows for the show/hide action:
// the ones the desktop really uses, so that a user who rebinds them in the
// desktop's settings reads the new keys on the card.
#pragma once

#include <string>

#include "core/app.h"

namespace zwc {

// Sent to the page with {"hotkey": keys} when the keys change.
inline constexpr const char* kSettingsChangedEvent = "settings:changed";

// A press toggles the widget; a release does nothing.
void on_hotkey(App& app, const HotkeyEvent& event);

// On GNOME the widget's entry among GNOME's custom shortcuts, once it is
// there; elsewhere (or before) what the hotkey's service reports.
std::string hotkey_keys(App& app);

// Tells the log, and the page once it has asked for the keys, when
// hotkey_keys() is no longer what it was; answers the keys.
std::string follow_hotkey_keys(App& app);

}  // namespace zwc
