/*
 * Shows and focuses the main window, or hides it if it is visible and showing is not forced.
 */
#include "core/toggle.h"

namespace zwc {

void toggle_window(App& app, bool force_show) {
  Window* window = app.main_window();
  if (!window) return;
  if (!force_show) {
    auto visible = window->is_visible();
    if (visible && visible.value()) {
      window->hide();
      return;
    }
  }
  window->show();
  window->set_focus();
}

}  // namespace zwc
