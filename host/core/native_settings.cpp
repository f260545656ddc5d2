// get_os and set_os: the settings the host keeps for the page.
#include <nlohmann/json.hpp>

#include "core/commands.h"

namespace zwc {

std::string get_os(App& app) {
  bool on_top = false;
  if (AppState* state = app.state()) {
    std::lock_guard lock(state->prefs_lock);
    on_top = state->prefs.always_on_top;
  }
  auto login = app.platform().login_items.is_enabled();
  nlohmann::ordered_json report;
  report["alwaysOnTop"] = on_top;
  // A failed query is reported as false, the same as a login item that is switched off.
  report["openAtLogin"] = login.ok() && login.value();
  report["platform"] = app.platform().environment.platform_name();
  return report.dump();
}

void set_os(App& app, std::optional<bool> always_on_top, std::optional<bool> open_at_login) {
  // An absent option leaves its setting alone. The window and the record are handled separately,
  // so the choice is saved even when there is no main window.
  if (always_on_top) {
    if (Window* window = app.main_window()) window->set_always_on_top(*always_on_top);
    if (AppState* state = app.state()) {
      {
        std::lock_guard lock(state->prefs_lock);
        state->prefs.always_on_top = *always_on_top;
      }
      save_prefs(*state);
    }
  }
  if (open_at_login) {
    auto& login = app.platform().login_items;
    // The outcome is not reported here; get_os asks the login items afresh, so the page can learn
    // the real state from it.
    if (*open_at_login) {
      login.enable();
    } else {
      login.disable();
    }
  }
}

}  // namespace zwc
