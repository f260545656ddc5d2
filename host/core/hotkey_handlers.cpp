/*
 * Toggles the window on a hotkey press and keeps the page's view of the keys current.
 * follow_hotkey_keys compares what hotkey_keys finds with the last keys seen, held in App, and
 * only a difference is stored, logged and possibly sent on.
 */
#include "core/hotkey_handlers.h"

#include <nlohmann/json.hpp>

#include "core/shortcut_row.h"
#include "core/window_show.h"
#include "freedesktop/gnome_keybindings.h"

namespace zwc {

void on_hotkey(App& app, const HotkeyEvent& event) {
  if (event.state == KeyState::kPressed) toggle_window(app);
}

std::string hotkey_keys(App& app) {
  if (shortcut_row(app) == ShortcutRow::kGnome) {
    // A failed lookup or an absent entry falls through to the hotkey service's keys.
    const auto entry = gnome_shortcut_keys(app.platform().keybindings);
    if (entry && entry.value()) return *entry.value();
  }
  return app.platform().hotkey.keys();
}

std::string follow_hotkey_keys(App& app) {
  std::string keys = hotkey_keys(app);
  if (keys == app.hotkey_keys_seen()) return keys;
  app.set_hotkey_keys_seen(keys);
  app.log().write("hotkey: the keys are now " + (keys.empty() ? std::string("none") : keys));
  // A page that has not asked yet reads them when it does.
  if (!app.page_follows_hotkey_keys()) return keys;
  if (Window* window = app.main_window()) {
    const nlohmann::json patch{{"hotkey", keys}};
    // By default dump throws on invalid UTF-8; the replace handler substitutes the bad bytes
    // instead.
    const Status sent =
        window->emit(kSettingsChangedEvent,
                     patch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!sent) app.log().write("hotkey: " + sent.error());
  }
  return keys;
}

}  // namespace zwc
