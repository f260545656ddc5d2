#include "core/placement.h"

#include <cstdlib>

#include "core/commands.h"
#include "core/log_format.h"
#include "core/scaling.h"

namespace zwc {
namespace {

// Coordinates are 32-bit; intermediate sums are taken wider so that a
// damaged saved position near the limits cannot wrap around into range.
struct Area {
  int64_t x, y, w, h;
};

Area work_area_of(const Monitor& monitor) {
  const auto& r = monitor.work_area;
  return {r.position.x, r.position.y, r.size.width, r.size.height};
}

void log_monitors(Window& window, const DebugLog& log) {
  auto monitors = window.available_monitors();
  if (!monitors) return;
  for (const auto& m : monitors.value()) {
    log.write("monitor " + render_optional_name(m.name) + " sf=" + format_number(m.scale_factor) +
              " pos=" + render(m.position) + " size=" + render(m.size) +
              " work=" + render(m.work_area));
  }
}

bool restore_saved(Window& window, const Prefs& prefs) {
  if (!prefs.px || !prefs.py) return false;
  auto monitors = window.available_monitors();
  if (!monitors) return false;
  const PhysicalPosition saved{*prefs.px, *prefs.py};
  for (const auto& monitor : monitors.value()) {
    if (saved_place_usable(saved, monitor)) {
      window.set_outer_position(saved);
      return true;
    }
  }
  return false;
}

// One axis of the snap. The window spans [pos, pos + extent) with the card
// `margin` inside it on both sides; the work area spans [start, start +
// length). A card edge within `threshold` of a work-area edge moves to
// `gap` inside it; the near edge is tested first and wins.
int64_t snap_axis(int64_t pos, int64_t extent, int64_t start, int64_t length, int64_t margin,
                  int64_t threshold, int64_t gap) {
  const int64_t card_start = pos + margin;
  const int64_t card_end = pos + extent - margin;
  if (std::llabs(card_start - start) < threshold) return start + gap - margin;
  if (std::llabs((start + length) - card_end) < threshold)
    return start + length - gap - extent + margin;
  return pos;
}

}  // namespace

bool saved_place_usable(PhysicalPosition saved, const Monitor& monitor) {
  const int64_t margin = scaled(kCardMargin, monitor.scale_factor);
  const int64_t left = int64_t{saved.x} + margin;
  const int64_t top = int64_t{saved.y} + margin;
  const Area a = work_area_of(monitor);
  return left + kRestoreLeft > a.x && top + kRestoreTop > a.y && left < a.x + a.w - kRestoreRight &&
         top < a.y + a.h - kRestoreBottom;
}

PhysicalPosition default_place(const Monitor& monitor) {
  const double s = monitor.scale_factor;
  const Area a = work_area_of(monitor);
  return {clamp_i32(a.x + a.w - scaled(kDefaultFromRight, s)),
          clamp_i32(a.y + scaled(kDefaultFromTop, s))};
}

PhysicalPosition snapped_position(PhysicalPosition position, PhysicalSize size,
                                  const Monitor& monitor) {
  const double s = monitor.scale_factor;
  const int64_t margin = scaled(kCardMargin, s);
  const int64_t threshold = scaled(kSnapThreshold, s);
  const int64_t gap = scaled(kSnapGap, s);
  const Area a = work_area_of(monitor);
  return {clamp_i32(snap_axis(position.x, size.width, a.x, a.w, margin, threshold, gap)),
          clamp_i32(snap_axis(position.y, size.height, a.y, a.h, margin, threshold, gap))};
}

void place_window(Window& window, const Prefs& prefs, const DebugLog& log) {
  log_monitors(window, log);
  log.write("\tprefs px=" + render_optional(prefs.px) + " py=" + render_optional(prefs.py));
  if (restore_saved(window, prefs)) return;

  auto primary = window.primary_monitor();
  if (!primary || !primary.value()) return;
  const PhysicalPosition place = default_place(*primary.value());
  window.set_outer_position(place);
  log.write("default place " + std::to_string(place.x) + "," + std::to_string(place.y));
}

void on_window_event(App& app, WindowEventKind kind) {
  if (kind == WindowEventKind::kMoved) on_window_moved(app);
}

void on_window_moved(App& app) {
  if (!app.state()) return;
  app.move_timer().start(kSnapDelay);
}

void snap_to_work_area(App& app) {
  Window* window = app.main_window();
  AppState* state = app.state();
  if (!window || !state) return;
  auto position = window->outer_position();
  auto size = window->outer_size();
  auto monitor = window->current_monitor();
  if (!position || !size || !monitor || !monitor.value()) return;

  const PhysicalPosition old = position.value();
  const PhysicalPosition snapped = snapped_position(old, size.value(), *monitor.value());
  if (snapped != old) window->set_outer_position(snapped);
  app.log().write("snap " + render(old) + " -> " + std::to_string(snapped.x) + "," +
                  std::to_string(snapped.y) + " (work " + render(monitor.value()->work_area) + ")");
  state->prefs.px = snapped.x;
  state->prefs.py = snapped.y;
  save_window_prefs(app);
}

}  // namespace zwc
