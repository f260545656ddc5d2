// fit: the window takes the card's size plus its transparent margin, and
// stays inside the work area vertically.
#include <algorithm>
#include <cmath>

#include "core/commands.h"
#include "core/log_format.h"
#include "core/scaling.h"

namespace zwc {
namespace {

// Twice the 22-pixel card margin.
constexpr double kFitAllowance = 44.0;

// Limits the logical height to the work area and moves the window up when
// its bottom would leave the work area; returns the possibly limited height.
double limit_to_work_area(Window& window, double height) {
  auto monitor = window.current_monitor();
  auto position = window.outer_position();
  if (!monitor || !monitor.value() || !position) return height;
  const double s = monitor.value()->scale_factor;
  const auto& work = monitor.value()->work_area;
  const int64_t wy = work.position.y;
  const int64_t wh = work.size.height;
  const int32_t p = static_cast<int32_t>(std::min<int64_t>(to_i32_saturating(height * s), wh));
  const PhysicalPosition at = position.value();
  if (int64_t{at.y} + p > wy + wh) {
    window.set_outer_position({at.x, clamp_i32(std::max(wy, wy + wh - p))});
  }
  return p / s;
}

}  // namespace

void fit(App& app, double width, double height) {
  Window* window = app.main_window();
  if (!window) return;
  const double w = std::ceil(width) + kFitAllowance;
  const double h = limit_to_work_area(*window, std::ceil(height) + kFitAllowance);
  window->set_size({w, h});
  const auto position = window->outer_position();
  const auto size = window->outer_size();
  app.log().write("fit " + format_number(width) + "x" + format_number(height) + " -> " +
                  format_number(w) + "x" + format_number(h) + "; outer " + render_result(position) +
                  " " + render_result(size));
}

}  // namespace zwc
