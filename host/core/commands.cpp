#include "core/commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/command_args.h"
#include "core/hotkey_handlers.h"
#include "core/log_format.h"
#include "core/meeting_file.h"
#include "core/placement.h"
#include "core/scaling.h"
#include "core/settings_store.h"
#include "core/shortcut_row.h"
#include "core/site.h"
#include "core/team_launch.h"
#include "core/translations.h"
#include "core/tray_handlers.h"
#include "core/tray_summary.h"
#include "core/window_commands.h"
#include "core/window_show.h"
#include "freedesktop/atomic_file.h"
#include "freedesktop/bounded_json.h"

namespace zwc {
namespace {

using json = nlohmann::json;

constexpr const char* kNull = "null";

CommandAnswer run_set_os(App& app, const json& args) {
  // Both settings are decoded before either is applied, so a malformed openAtLogin also leaves
  // alwaysOnTop unchanged.
  auto on_top = optional_bool(args, "set_os", "alwaysOnTop");
  if (!on_top) return Error{on_top.error()};
  auto login = optional_bool(args, "set_os", "openAtLogin");
  if (!login) return Error{login.error()};
  apply_os_settings(app, on_top.value(), login.value());
  return std::string(kNull);
}

// The card's transparent margin as the page's style sheet draws it; a value
// that is missing, not a number or beyond any margin the card would have is
// taken as none, so that a page can neither hide the card nor make the
// window huge with it.
constexpr double kMaxCardMargin = 64;

double card_margin(const json& args) {
  if (!args.is_object()) return 0;
  const auto margin = args.find("margin");
  if (margin == args.end() || !margin->is_number()) return 0;
  const double value = margin->get<double>();
  return std::isfinite(value) && value >= 0 && value <= kMaxCardMargin ? value : 0;
}

CommandAnswer run_fit(App& app, const json& args) {
  auto width = required_number(args, "fit", "width");
  if (!width) return Error{width.error()};
  auto height = required_number(args, "fit", "height");
  if (!height) return Error{height.error()};
  // The card's corner radius as drawn; square corners when the page sends none.
  double radius = 0;
  if (args.is_object() && args.contains("radius")) {
    auto given = required_number(args, "fit", "radius");
    if (!given) return Error{given.error()};
    radius = given.value();
  }
  const std::optional<double> room =
      fit_window_to_card(app, width.value(), height.value(), radius, card_margin(args));
  if (!room) return std::string(kNull);
  return json{{"maxHeight", *room}}.dump();
}

// {"text": the meeting's iCalendar text}: kept and opened; answers
// {"opened", "path"}, or null when the file could not be written.
CommandAnswer run_add_to_calendar(App& app, const json& args) {
  auto text = required_string(args, "add_to_calendar", "text");
  if (!text) return Error{text.error()};
  if (!meeting_text_allowed(text.value())) {
    return Error{invalid_args_message("add_to_calendar", "text", "not one iCalendar object")};
  }
  auto outcome = add_meeting_to_calendar(app, text.value());
  if (!outcome) return std::string(kNull);
  return json{{"opened", outcome->opened}, {"path", outcome->path.string()}}.dump();
}

CommandAnswer run_open_site(App& app, const json& args) {
  auto path = required_string(args, "open_site", "path");
  if (!path) return Error{path.error()};
  open_site_path(app, path.value());
  return std::string(kNull);
}

// {"language": tag}: the face's language, which the tray's texts follow.
CommandAnswer run_set_language(App& app, const json& args) {
  auto tag = required_string(args, "set_language", "language");
  if (!tag) return Error{tag.error()};
  if (!is_language_tag(tag.value())) {
    return Error{invalid_args_message("set_language", "language",
                                      "invalid value, expected one of: " + language_tags_text())};
  }
  apply_language(app, tag.value());
  return std::string(kNull);
}

CommandAnswer run_set_tray_summary(App& app, const json& args) {
  auto text = decode_tray_summary(args);
  if (!text) return Error{text.error()};
  auto panel = decode_panel_time(args);
  if (!panel) return Error{panel.error()};
  set_tray_summary(app, text.value(), panel.value());
  return std::string(kNull);
}

// {"text"}: the card's team file, for the export a launch asked for. The
// page names no file: the host writes where the launch said, and refuses
// when no export waits.
CommandAnswer run_export_team(App& app, const json& args) {
  auto text = required_string(args, "export_team", "text");
  if (!text) return Error{text.error()};
  if (text.value().size() > kTeamFileMaxBytes)
    return Error{"export_team: the team file is larger than a team file may be"};
  if (!write_team_export(app, text.value()))
    return Error{"export_team: no export was asked for, or the file could not be written"};
  return std::string(kNull);
}

// {"x", "y"}: the live dot's centre in CSS pixels, where the pulse runs;
// no keys: the pulse rests.
CommandAnswer run_set_pulse(App& app, const json& args) {
  const bool rests = args.is_object() && !args.contains("x") && !args.contains("y");
  if (rests) {
    place_pulse(app, std::nullopt);
    return std::string(kNull);
  }
  auto x = required_number(args, "set_pulse", "x");
  if (!x) return Error{x.error()};
  auto y = required_number(args, "set_pulse", "y");
  if (!y) return Error{y.error()};
  place_pulse(app, LogicalPoint{x.value(), y.value()});
  return std::string(kNull);
}

// {"present": bool, "stamp": number or null}: what web storage holds.
CommandAnswer run_load_settings(App& app, const json& args) {
  if (!args.is_object()) return Error{"invalid arguments for command load_settings"};
  const auto present = args.find("present");
  if (present == args.end() || !present->is_boolean()) {
    return Error{"invalid arguments for command load_settings: present must be true or false"};
  }
  WebRecords web;
  web.has_settings = present->get<bool>();
  const auto stamp = args.find("stamp");
  // An absent or null stamp leaves web.stamp empty, which is different from a stamp of 0.
  if (stamp != args.end() && !stamp->is_null()) {
    // The test for an integer also accepts unsigned values, while 5.0 is a float and is refused.
    // The sign is checked before the value is read as unsigned, where -1 would turn into a huge
    // stamp.
    if (!stamp->is_number_integer() || stamp->get<int64_t>() < 0) {
      return Error{"invalid arguments for command load_settings: stamp must be a whole number"};
    }
    web.stamp = stamp->get<uint64_t>();
  }
  return settings_copy_if_newer(app, web);
}

// {"settings": object, "native": object}, either one may be left out.
CommandAnswer run_save_settings(App& app, const json& args) {
  if (!args.is_object()) return Error{"invalid arguments for command save_settings"};
  // Both records are checked before the save is made, so a malformed native does not let settings
  // through on its own. A record left out stays empty, and keep_settings_copy then retains the
  // earlier one.
  std::optional<json> records[2];
  const char* names[2] = {"settings", "native"};
  for (int i = 0; i < 2; ++i) {
    const auto value = args.find(names[i]);
    if (value == args.end()) continue;
    if (!value->is_object()) {
      return Error{"invalid arguments for command save_settings: " + std::string(names[i]) +
                   " must be an object"};
    }
    records[i] = *value;
  }
  return keep_settings_copy(app, std::move(records[0]), std::move(records[1]));
}

// {"zones": [names], "at": ms, "names": bool}: the zones' rules around the instant.
CommandAnswer run_zone_rules(App& app, const json& args) {
  auto question = decode_zone_question(args);
  if (!question) return Error{question.error()};
  return app.zones().answer(question.value());
}

CommandAnswer run_shortcut(App& app, const json& args) {
  auto action = required_string(args, "shortcut", "action");
  if (!action) return Error{action.error()};
  if (action.value() == "get") return run_shortcut_action(app, ShortcutAction::kGet);
  if (action.value() == "add") return run_shortcut_action(app, ShortcutAction::kAdd);
  if (action.value() == "remove") return run_shortcut_action(app, ShortcutAction::kRemove);
  return Error{invalid_args_message("shortcut", "action",
                                    "unknown variant, expected one of get, add, remove")};
}

// Runs an effect on the main window and answers null.
template <typename Effect>
CommandAnswer run_simple(App& app, Effect effect) {
  // The answer is null even when there is no main window and the effect did nothing.
  effect(app);
  return std::string(kNull);
}

}  // namespace

CommandAnswer dispatch_command(App& app, std::string_view name, const json& args) {
  if (name == "get_os") return os_settings_report(app);
  if (name == "set_os") return run_set_os(app, args);
  if (name == "fit") return run_fit(app, args);
  if (name == "ready") return run_simple(app, show_ready_page);
  if (name == "drag") return run_simple(app, start_window_drag);
  if (name == "hide") return run_simple(app, hide_window);
  if (name == "open_site") return run_open_site(app, args);
  if (name == "add_to_calendar") return run_add_to_calendar(app, args);
  if (name == "set_tray_summary") return run_set_tray_summary(app, args);
  if (name == "set_pulse") return run_set_pulse(app, args);
  if (name == "export_team") return run_export_team(app, args);
  if (name == "set_language") return run_set_language(app, args);
  if (name == "load_settings") return run_load_settings(app, args);
  if (name == "save_settings") return run_save_settings(app, args);
  if (name == "shortcut") return run_shortcut(app, args);
  if (name == "zone_rules") return run_zone_rules(app, args);
  return Error{"command " + std::string(name) + " not found"};
}

CommandAnswer dispatch_command_text(App& app, std::string_view name, std::string_view args_json) {
  if (args_json.empty()) return dispatch_command(app, name, json::object());
  json args = parse_bounded_json(args_json, kMessageJsonBounds);
  if (args.is_discarded()) {
    return Error{"invalid arguments for command " + std::string(name) +
                 ": not JSON, or nested or sized beyond what the host takes"};
  }
  return dispatch_command(app, name, args);
}

std::string json_text(std::string_view text) {
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace zwc
