// The commands the page may send to the host. Arguments are decoded
// before any effect; a malformed argument rejects the call with no effect.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/result.h"

namespace zwc {

// The answer as compact JSON text, or the rejection message.
using CommandAnswer = Result<std::string>;

// Runs the named command (names are case-sensitive).
CommandAnswer dispatch_command(App& app, std::string_view name, const nlohmann::json& args);

// The same, with the arguments as JSON text (empty text means no arguments).
CommandAnswer dispatch_command_text(App& app, std::string_view name, std::string_view args_json);

// The commands themselves, arguments already decoded; the page's command
// name is in brackets.
// [get_os] The settings the host keeps for the page, as JSON: always on top,
// launch at login, the platform's name.
std::string os_settings_report(App& app);
// [set_os] Applies and saves whichever of the two settings is given.
void apply_os_settings(App& app, std::optional<bool> always_on_top,
                       std::optional<bool> open_at_login);
// [fit] Sizes the window to the card's CSS size plus its margin.
void fit_window_to_card(App& app, double width, double height);
// [ready] The page has drawn its first card: the window may show.
void show_ready_page(App& app);
// [drag] Starts a window move that follows the pointer.
void start_window_drag(App& app);
// [hide] Hides the window (the page's own Hide button).
void hide_window(App& app);
// [set_pulse] Runs the live dot's ring at this centre, or rests it.
void place_pulse_ring(App& app, std::optional<LogicalPoint> centre);

}  // namespace zwc
