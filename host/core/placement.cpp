#include "core/placement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/commands.h"
#include "core/log_format.h"
#include "core/scaling.h"
#include "core/settings_store.h"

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
  // Half a position is treated as none, and place_window then uses the default place.
  if (!prefs.px || !prefs.py) return false;
  auto monitors = window.available_monitors();
  if (!monitors) return false;
  const PhysicalPosition saved{*prefs.px, *prefs.py};
  for (const auto& monitor : monitors.value()) {
    // The monitor only decides whether the position is usable; the window goes to the saved
    // coordinates unchanged.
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
  // At scale 1, with the work area starting at 0, a window at -10 has its card at 12, which is
  // under 18, so it moves to 0 + 8 - 22 = -14 and the card starts at 8. A distance of exactly 18
  // does not snap.
  if (std::llabs(card_start - start) < threshold) return start + gap - margin;
  // For a 480 wide window in a 1920 wide area, position 1450 puts the card's end at 1908, 12 from
  // the edge. The result is 1920 - 8 - 480 + 22 = 1454, and the card ends at 1912.
  if (std::llabs((start + length) - card_end) < threshold)
    return start + length - gap - extent + margin;
  return pos;
}

int64_t overlap_length(int64_t a, int64_t a_length, int64_t b, int64_t b_length) {
  return std::max<int64_t>(0, std::min(a + a_length, b + b_length) - std::max(a, b));
}

// How far apart two intervals lie; 0 when they touch or overlap.
int64_t gap_length(int64_t a, int64_t a_length, int64_t b, int64_t b_length) {
  return std::max<int64_t>({0, b - (a + a_length), a - (b + b_length)});
}

bool contains(const Area& a, int64_t x, int64_t y) {
  return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}

// Whether the areas together cover `r`: every cell of the grid their edges
// cut `r` into lies in one of them.
bool covered(const Area& r, const std::vector<Area>& areas) {
  std::vector<int64_t> xs{r.x, r.x + r.w};
  std::vector<int64_t> ys{r.y, r.y + r.h};
  for (const Area& a : areas) {
    for (int64_t x : {a.x, a.x + a.w}) {
      if (x > r.x && x < r.x + r.w) xs.push_back(x);
    }
    for (int64_t y : {a.y, a.y + a.h}) {
      if (y > r.y && y < r.y + r.h) ys.push_back(y);
    }
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      const bool inside = std::any_of(areas.begin(), areas.end(),
                                      [&](const Area& a) { return contains(a, xs[i], ys[j]); });
      if (!inside) return false;
    }
  }
  return true;
}

// Where `start` goes so that [start, start + length) lies in [lo, lo +
// span); a longer interval keeps its start at lo.
int64_t clamp_into(int64_t start, int64_t length, int64_t lo, int64_t span) {
  return std::max(lo, std::min(start, lo + span - length));
}

}  // namespace

PhysicalPosition reachable_position(PhysicalPosition position, PhysicalSize size,
                                    const Monitor& current, const std::vector<Monitor>& monitors) {
  const double s = current.scale_factor;
  const int64_t margin = scaled(kCardMargin, s);
  const Area header{int64_t{position.x} + margin, int64_t{position.y} + margin,
                    std::max<int64_t>(1, int64_t{size.width} - 2 * margin),
                    std::max<int64_t>(1, scaled(kHeaderHeight, s))};
  std::vector<Area> areas;
  for (const Monitor& m : monitors) areas.push_back(work_area_of(m));
  if (areas.empty()) areas.push_back(work_area_of(current));
  if (covered(header, areas)) return position;

  // The area the header overlaps most; without any overlap, the nearest.
  const Area* target = nullptr;
  int64_t best_overlap = 0;
  int64_t best_gap = std::numeric_limits<int64_t>::max();
  for (const Area& a : areas) {
    const int64_t overlap =
        overlap_length(header.x, header.w, a.x, a.w) * overlap_length(header.y, header.h, a.y, a.h);
    const int64_t gap =
        gap_length(header.x, header.w, a.x, a.w) + gap_length(header.y, header.h, a.y, a.h);
    if (overlap > best_overlap || (best_overlap == 0 && overlap == 0 && gap < best_gap)) {
      target = &a;
      best_overlap = overlap;
      best_gap = gap;
    }
  }
  return {clamp_i32(clamp_into(header.x, header.w, target->x, target->w) - margin),
          clamp_i32(clamp_into(header.y, header.h, target->y, target->h) - margin)};
}

int32_t fitted_top(int32_t home_top, int64_t height, const Monitor& monitor) {
  const Area a = work_area_of(monitor);
  return clamp_i32(std::min<int64_t>(home_top, std::max(a.y, a.y + a.h - height)));
}

bool saved_place_usable(PhysicalPosition saved, const Monitor& monitor) {
  const int64_t margin = scaled(kCardMargin, monitor.scale_factor);
  const int64_t left = int64_t{saved.x} + margin;
  const int64_t top = int64_t{saved.y} + margin;
  const Area a = work_area_of(monitor);
  // The margin is scaled but the kRestore distances are not. In a work area from 0,0 of 1920x1080,
  // the card's corner must lie between -79 and 1839 across and between -19 and 1019 down.
  return left + kRestoreLeft > a.x && top + kRestoreTop > a.y && left < a.x + a.w - kRestoreRight &&
         top < a.y + a.h - kRestoreBottom;
}

PhysicalPosition default_place(const Monitor& monitor) {
  const double s = monitor.scale_factor;
  const Area a = work_area_of(monitor);
  // At scale 1 in a 1920 wide area at 0,0 this gives 1550,-14. The negative top offset makes up
  // for the margin: the card itself starts at -14 + 22 = 8, the same gap a snap leaves.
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
  // With no primary monitor the window stays where it is and no "default place" line is written.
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
  if (state->fit_home) {
    // Where the fit moved the grown card, the user's own place is the one
    // to keep; anywhere else, the user has moved the card since.
    if (old == state->fit_place) {
      state->prefs.px = state->fit_home->x;
      state->prefs.py = state->fit_home->y;
      save_prefs(*state);
      return;
    }
    state->fit_home.reset();
  }
  auto monitors = window->available_monitors();
  const PhysicalPosition reachable = reachable_position(
      old, size.value(), *monitor.value(), monitors ? monitors.value() : std::vector<Monitor>{});
  const PhysicalPosition snapped = snapped_position(reachable, size.value(), *monitor.value());
  if (snapped != old) window->set_outer_position(snapped);
  app.log().write("snap " + render(old) + " -> " + std::to_string(snapped.x) + "," +
                  std::to_string(snapped.y) + " (work " + render(monitor.value()->work_area) + ")");
  state->prefs.px = snapped.x;
  state->prefs.py = snapped.y;
  save_window_prefs(app);
}

}  // namespace zwc
