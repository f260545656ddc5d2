// The page's commands on the window, arguments already decoded (the page's
// command name in brackets): the settings the host keeps for it, the fit to
// the card, the drag, the hide and the live dot's pulse.
#pragma once

#include <optional>
#include <string>

#include "core/app.h"

namespace zwc {

// [get_os] The settings the host keeps for the page, as JSON: always on top,
// launch at login, "platform" (always "linux"), the hotkey's keys
// (core/hotkey_handlers.h) and the desktop's languages when it names any.
// Asking makes the page hear later changes of the keys.
std::string os_settings_report(App& app);
// [set_os] Applies and saves whichever of the two settings is given.
void apply_os_settings(App& app, std::optional<bool> always_on_top,
                       std::optional<bool> open_at_login);
// [fit] Sizes the window to the card's CSS size plus its margin on each side
// (CSS pixels, from the page's style sheet), and tells
// the window where the card with its corner radius lies. Answers the
// tallest card the work area has room for ({"maxHeight"}, CSS pixels as
// drawn), so that a card taller than a small screen can give up height
// inside (its list scrolls) instead of being cut; null without a monitor.
std::optional<double> fit_window_to_card(App& app, double width, double height, double radius,
                                         double margin);
// [drag] Starts a window move that follows the pointer.
void start_window_drag(App& app);
// [hide] Hides the window (the page's own Hide button).
void hide_window(App& app);
// [set_pulse] Runs the live dot's pulse at this centre, or rests it.
void place_pulse(App& app, std::optional<LogicalPoint> centre);

}  // namespace zwc
