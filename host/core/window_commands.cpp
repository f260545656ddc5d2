#include "core/window_commands.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/hotkey_handlers.h"
#include "core/log_format.h"
#include "core/placement.h"
#include "core/scaling.h"
#include "core/settings_store.h"
#include "core/translations.h"

namespace zwc {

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
