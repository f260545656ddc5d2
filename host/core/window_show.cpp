#include "core/window_show.h"

#include "core/team_launch.h"

namespace zwc {

void show_window(App& app, ShowFocus focus) {
  Window* window = app.main_window();
  if (!window) return;
  window->show();
  if (focus == ShowFocus::kTake) window->set_focus();
  app.idle_memory().on_shown();
}

void show_ready_page(App& app) {
  // The fallback only stands in for a page that never says it is ready: once
  // the card has shown, a widget hidden straight away must stay hidden.
  app.show_fallback().stop();
  show_window(app, ShowFocus::kAsLaunched);
  flush_team_requests(app);
}

void toggle_window(App& app) {
  Window* window = app.main_window();
  if (!window) return;
  auto visible = window->is_visible();
  if (!visible || !visible.value()) return show_window(app);
  // A widget behind another window is one the user cannot see: the press
  // is for seeing it. A failed query counts as in front.
  auto front = window->is_front_most();
  if (front && !front.value()) {
    window->set_focus();
    return;
  }
  window->hide();
}

}  // namespace zwc
