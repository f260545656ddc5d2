#include "core/commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/command_args.h"
#include "core/hotkey_keys.h"
#include "core/log_format.h"
#include "core/meeting_file.h"
#include "core/placement.h"
#include "core/scaling.h"
#include "core/shell_handlers.h"
#include "core/shortcut_row.h"
#include "core/site.h"
#include "core/team_launch.h"
#include "core/translations.h"
#include "core/tray_summary.h"
#include "freedesktop/atomic_file.h"
#include "freedesktop/bounded_json.h"

namespace zwc {
namespace {

using json = nlohmann::json;

constexpr const char* kNull = "null";

CommandAnswer run_set_os(App& app, const json& args) {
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
  if (stamp != args.end() && !stamp->is_null()) {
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
  effect(app);
  return std::string(kNull);
}

}  // namespace

void show_ready_page(App& app) {
  // The fallback only stands in for a page that never says it is ready: once
  // the card has shown, a widget hidden straight away must stay hidden.
  app.show_fallback().stop();
  if (Window* window = app.main_window()) {
    window->show();
    app.idle_memory().on_shown();
  }
  flush_team_requests(app);
}

void start_window_drag(App& app) {
  if (Window* window = app.main_window()) window->start_dragging();
}

void hide_window(App& app) {
  if (Window* window = app.main_window()) window->hide();
}

void place_pulse(App& app, std::optional<LogicalPoint> centre) {
  if (centre) {
    app.pulse().run_at(*centre);
  } else {
    app.pulse().rest();
  }
}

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

// load_settings and save_settings: the host's copy of the face's settings.

namespace {

// A write soon after the first save of a burst: long enough to gather a
// dragged slider's saves, short against the second a crash may follow.
constexpr std::chrono::milliseconds kSettingsWriteDelay{100};

}  // namespace

std::string settings_copy_if_newer(App& app, const WebRecords& web) {
  AppState* state = app.state();
  if (!state) return std::string(kNull);
  const bool busy = !state->settings_writable;
  // Numbering goes on above both, so a later save is always the newer one.
  if (!busy && web.stamp && (!state->settings || state->settings->stamp < *web.stamp)) {
    if (!state->settings) state->settings.emplace();
    state->settings->stamp = *web.stamp;
  }
  if (!busy && choose_settings_source(web, state->settings) != RecordSource::kCopy) {
    return std::string(kNull);
  }
  if (!state->settings || state->settings->settings.is_null()) return std::string(kNull);
  if (!busy) app.log().write("settings: restored from the host's copy");
  json answer = json::object();
  answer["stamp"] = state->settings->stamp;
  answer["settings"] = state->settings->settings;
  answer["native"] = state->settings->os;
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string keep_settings_copy(App& app, std::optional<json> settings, std::optional<json> os) {
  AppState* state = app.state();
  if (!state || !state->settings_writable) return std::string(kNull);
  if (!state->settings) state->settings.emplace();
  SettingsCopy& copy = *state->settings;
  copy.stamp += 1;
  if (settings) copy.settings = std::move(*settings);
  if (os) copy.os = std::move(*os);
  state->settings_dirty = true;
  if (!app.settings_timer().active()) app.settings_timer().start(kSettingsWriteDelay);
  return std::to_string(copy.stamp);
}

namespace {

// While a write fails, it is tried again this often: the change is written
// within seconds of the disk or folder taking writes again.
constexpr std::chrono::milliseconds kSaveRetryDelay{2000};

// Tells the user on the card (and stderr and the log) when writing starts
// or stops failing, and keeps trying while it fails.
void note_save_result(App& app, const SaveFailure& failure) {
  AppState* state = app.state();
  if (!state) return;
  if (failure.problem != SaveProblem::kNone && !app.settings_timer().active()) {
    app.settings_timer().start(kSaveRetryDelay);
  }
  if (failure == state->save_failure) return;
  state->save_failure = failure;
  const std::string line = "storage: " + save_failure_line(failure);
  app.log().write(line);
  std::fprintf(stderr, "%s\n", line.c_str());
  if (Window* window = app.main_window()) window->emit("notice", save_notice_json(failure));
}

}  // namespace

void write_settings(App& app) {
  app.settings_timer().stop();
  AppState* state = app.state();
  if (!state) return;
  SaveFailure failure;
  int error = 0;
  if (state->settings_dirty && state->settings) {
    if (replace_file_atomically(state->settings_path, encode_settings_copy(*state->settings),
                                &error)) {
      state->settings_dirty = false;
    } else {
      failure = save_failure_of(error, state->settings_path.parent_path());
    }
  }
  if (state->prefs_dirty) {
    if (save_prefs(*state, &error)) {
      state->prefs_dirty = false;
    } else if (failure.problem == SaveProblem::kNone) {
      failure = save_failure_of(error, state->prefs_path.parent_path());
    }
  }
  note_save_result(app, failure);
}

void save_window_prefs(App& app) {
  AppState* state = app.state();
  if (!state) return;
  state->prefs_dirty = true;
  write_settings(app);
}

std::optional<SettingsCopy> read_settings_file(const std::filesystem::path& file,
                                               const DebugLog& log, std::time_t now) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  std::string text;
  SettingsCopyReading reading;
  if (size <= kStoredJsonBounds.max_bytes && read_whole_file(file, text)) {
    reading = read_settings_copy(text);
  }
  std::string line;
  if (reading.verdict == SettingsCopyReading::Verdict::kRepaired) {
    line = "settings: parts of " + file.string() + " could not be used; the rest is kept";
  } else if (reading.verdict == SettingsCopyReading::Verdict::kUnusable && size > 0) {
    // Kept aside, not written over: the user may still want it back.
    std::tm local{};
    localtime_r(&now, &local);
    const auto aside = set_aside_name(file, local);
    std::filesystem::rename(file, aside, ec);
    line = "settings: " + file.string() + " could not be read; " +
           (ec ? "it could not be kept aside either (" + ec.message() + ")"
               : "kept as " + aside.string());
  }
  if (!line.empty()) {
    log.write(line);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return std::move(reading.copy);
}

void release_settings_storage(App& app) {
  if (AppState* state = app.state()) state->settings_writable = false;
}

void take_settings_storage(App& app) {
  AppState* state = app.state();
  if (!state) return;
  state->settings = read_settings_file(state->settings_path, app.log(), std::time(nullptr));
  state->settings_dirty = false;
  state->settings_writable = true;
}

std::string json_text(std::string_view text) {
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// get_os and set_os: the settings the host keeps for the page.

std::string os_settings_report(App& app) {
  bool on_top = false;
  if (AppState* state = app.state()) on_top = state->prefs.always_on_top;
  auto login = app.platform().login_items.is_enabled();
  nlohmann::ordered_json report;
  report["alwaysOnTop"] = on_top;
  report["openAtLogin"] = login.ok() && login.value();
  // The page no longer needs it; callers that check the host is alive read it.
  report["platform"] = "linux";
  report["hotkey"] = follow_hotkey_keys(app);
  app.set_page_follows_hotkey_keys();
  // The desktop's language preferences, for a face that follows the desktop;
  // left out when the environment names none.
  if (auto languages = language_preferences(app.platform().environment); !languages.empty()) {
    report["languages"] = std::move(languages);
  }
  return report.dump();
}

void apply_os_settings(App& app, std::optional<bool> always_on_top,
                       std::optional<bool> open_at_login) {
  if (always_on_top) {
    if (Window* window = app.main_window()) window->set_always_on_top(*always_on_top);
    if (AppState* state = app.state()) {
      state->prefs.always_on_top = *always_on_top;
      save_window_prefs(app);
    }
  }
  if (open_at_login) {
    auto& login = app.platform().login_items;
    if (*open_at_login) {
      login.enable();
    } else {
      login.disable();
    }
  }
}

// fit: the window takes the card's size plus its transparent margin, and
// stays inside the work area vertically; moved up for a grown card, it goes
// back to the user's place once the card fits there again.

namespace {

// Limits the logical height to the work area and gives the window the top
// that keeps it inside (placement's fitted_top), from the place the user
// chose; returns the possibly limited height.
double fit_into_work_area(App& app, Window& window, double width, double height) {
  auto monitor = window.current_monitor();
  auto position = window.outer_position();
  if (!monitor || !monitor.value() || !position) {
    window.set_size({width, height});
    return height;
  }
  const double s = monitor.value()->scale_factor;
  const int64_t p =
      std::min<int64_t>(to_i32_saturating(height * s), monitor.value()->work_area.size.height);
  const double limited = p / s;
  const PhysicalPosition at = position.value();
  AppState* state = app.state();
  const bool displaced = state && state->fit_home && state->fit_place == at;
  const PhysicalPosition home = displaced ? *state->fit_home : at;
  const PhysicalPosition target{at.x, fitted_top(home.y, p, *monitor.value())};
  // Up before growing and down after shrinking, so that the window never
  // reaches past the work area's bottom on the way.
  if (target.y < at.y) window.set_outer_position(target);
  window.set_size({width, limited});
  if (target.y > at.y) window.set_outer_position(target);
  if (state) {
    if (target == home) {
      state->fit_home.reset();
    } else {
      state->fit_home = home;
      state->fit_place = target;
    }
  }
  return limited;
}

// The tallest card, as drawn, that the work area of the window's monitor
// has room for with the margins; none when the monitor is not known.
std::optional<double> card_room(Window& window, double margins) {
  auto monitor = window.current_monitor();
  if (!monitor || !monitor.value()) return std::nullopt;
  const double s = monitor.value()->scale_factor;
  const double height = std::floor(static_cast<double>(monitor.value()->work_area.size.height) / s);
  return std::max(0.0, height - margins);
}

}  // namespace

std::optional<double> fit_window_to_card(App& app, double width, double height, double radius,
                                         double margin) {
  Window* window = app.main_window();
  if (!window) return std::nullopt;
  const double margins = 2 * margin;
  const double w = std::ceil(width) + margins;
  const double h = fit_into_work_area(app, *window, w, std::ceil(height) + margins);
  window->set_card_outline(margin, {width, height}, radius);
  const auto position = window->outer_position();
  const auto size = window->outer_size();
  app.log().write("fit " + format_number(width) + "x" + format_number(height) + " -> " +
                  format_number(w) + "x" + format_number(h) + "; outer " + render_result(position) +
                  " " + render_result(size));
  return card_room(*window, margins);
}

}  // namespace zwc
