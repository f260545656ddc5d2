// The commands the page may send to the host. Arguments are decoded
// before any effect; a malformed argument rejects the call with no effect.
#pragma once

#include <ctime>
#include <filesystem>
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
// [fit] Sizes the window to the card's CSS size plus its margin on each side
// (CSS pixels, from the page's style sheet), and tells
// the window where the card with its corner radius lies. Answers the
// tallest card the work area has room for ({"maxHeight"}, CSS pixels as
// drawn), so that a card taller than a small screen can give up height
// inside (its list scrolls) instead of being cut; null without a monitor.
std::optional<double> fit_window_to_card(App& app, double width, double height, double radius,
                                         double margin);
// [ready] The page has drawn its first card: the window may show.
void show_ready_page(App& app);
// [drag] Starts a window move that follows the pointer.
void start_window_drag(App& app);
// [hide] Hides the window (the page's own Hide button).
void hide_window(App& app);
// [set_pulse] Runs the live dot's pulse at this centre, or rests it.
void place_pulse(App& app, std::optional<LogicalPoint> centre);

// [load_settings] The face's settings at start: the host's copy as {"stamp",
// "settings", "native"} when it is newer than what web storage holds, else
// null.
std::string settings_copy_if_newer(App& app, const WebRecords& web);
// [save_settings] Takes a save of the face (either record may be absent) and answers its
// stamp; the copy is written a moment later, so that a burst of saves (a
// slider being dragged) makes one write. Nothing is kept, and the answer is
// null, while the storage is not this process's.
std::string keep_settings_copy(App& app, std::optional<nlohmann::json> settings,
                               std::optional<nlohmann::json> os);
// Writes whatever is still waiting: a save of the face and window.json
// (also before the program ends). While a write fails the card says why,
// and it is tried again every few seconds.
void write_settings(App& app);
// Writes window.json now (state->prefs), or keeps it waiting as above.
void save_window_prefs(App& app);
// Reads the host's copy from disk (settings_copy.h): a copy with bad parts
// is repaired, one that cannot be used at all is renamed aside with the
// date (`now`), never written over; both leave a line on stderr.
std::optional<SettingsCopy> read_settings_file(const std::filesystem::path& file,
                                               const DebugLog& log, std::time_t now);
// While another process holds the storage: saves are answered but not kept.
void release_settings_storage(App& app);
// The storage is this process's again: the copy is read anew (the older
// process may have written it since the start) and saves are kept.
void take_settings_storage(App& app);

// [zone_rules] The zones' rules around an instant, with the user's zone:
// ZoneService::answer (zone_service.h).

// [add_to_calendar] {"text"}: one meeting's iCalendar text, kept in the
// widget's own folder and opened with the desktop's calendar
// (meeting_file.h); answers {"opened", "path"}, or null when it could not be
// written.

// A text as a JSON string.
std::string json_text(std::string_view text);

}  // namespace zwc
