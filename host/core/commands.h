// The commands the page may send to the host. Arguments are decoded
// before any effect; a malformed argument rejects the call with no effect.
#pragma once

#include <nlohmann/json.hpp>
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

// The commands themselves, arguments already decoded, live beside their
// subject: the window's in core/window_commands.h, the settings copy's in
// core/settings_store.h, the hotkey's row in core/shortcut_row.h, the
// tray's in core/tray_handlers.h, the zones' in core/zone_service.h.

// [zone_rules] The zones' rules around an instant, with the user's zone:
// ZoneService::answer (zone_service.h).

// [add_to_calendar] {"text"}: one meeting's iCalendar text, kept in the
// widget's own folder and opened with the desktop's calendar
// (meeting_file.h); answers {"opened", "path"}, or null when it could not be
// written.

// A text as a JSON string.
std::string json_text(std::string_view text);

}  // namespace zwc
