/*
 * Each move event raises a shared counter, hands the new count to the app and restarts the snap
 * timer. The snap reads the window's geometry and monitor, works out the snapped position and
 * stores it in the shared preferences.
 */
#include "core/window_moves.h"

#include "core/log_format.h"
#include "core/placement.h"

namespace zwc {

void on_window_event(App& app, WindowEventKind kind) {
  if (kind == WindowEventKind::kMoved) on_window_moved(app);
}

void on_window_moved(App& app) {
  AppState* state = app.state();
  if (!state) return;
  const uint64_t generation = state->move_generation.fetch_add(1) + 1;
  app.set_pending_move(generation);
  app.move_timer().start(kSnapDelay);
}

void snap_to_work_area(App& app) {
  Window* window = app.main_window();
  AppState* state = app.state();
  if (!window || !state) return;
  auto position = window->outer_position();
  auto size = window->outer_size();
  auto monitor = window->current_monitor();
  // A failed query or a missing monitor ends the snap before anything is moved, logged or saved.
  if (!position || !size || !monitor || !monitor.value()) return;

  const PhysicalPosition old = position.value();
  const PhysicalPosition snapped = snapped_position(old, size.value(), *monitor.value());
  if (snapped != old) window->set_outer_position(snapped);
  app.log().write("snap " + render(old) + " -> " + std::to_string(snapped.x) + "," +
                  std::to_string(snapped.y) + " (work " + render(monitor.value()->work_area) + ")");
  {
    // Both coordinates change under one lock, which the inner scope releases before save_prefs
    // runs.
    std::lock_guard lock(state->prefs_lock);
    state->prefs.px = snapped.x;
    state->prefs.py = snapped.y;
  }
  save_prefs(*state);
}

}  // namespace zwc
