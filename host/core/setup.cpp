/*
 * Brings the app to its working state in one pass. run_setup() reads the preferences and the
 * settings copy into a new AppState, hands that to the app, then prepares the window, the tray and
 * the hotkey. A step that returns a failure ends the run, and what earlier steps did stays in
 * place. fatal_message() turns the outcome into text for the caller.
 */
#include "core/setup.h"

#include <ctime>

#include "core/commands.h"
#include "core/hotkey_handlers.h"
#include "core/placement.h"
#include "core/settings_store.h"
#include "core/tray_handlers.h"
#include "freedesktop/atomic_file.h"

namespace zwc {
namespace {

SetupOutcome failed(std::string error) { return {SetupOutcome::Kind::kFailed, std::move(error)}; }

// Menu, image and icon, in this order; the first failure is returned.
Status build_tray(App& app, const std::vector<uint8_t>& png) {
  Tray& tray = app.platform().tray;
  if (Status s = tray.create_menu(tray_menu_entries(app.translations())); !s) return s;
  if (Status s = tray.decode_icon(png); !s) return s;
  TrayIconOptions options;
  options.id = kTrayIconId;
  options.tooltip = ZWC_PRODUCT_NAME;
  options.menu_on_left_click = false;
  // Both handlers hold the app by reference, so it must outlive the tray icon.
  options.on_pointer = [&app](const TrayEvent& event) { on_tray_click(app, event); };
  options.on_menu = [&app](const std::string& id) { on_tray_menu(app, id); };
  if (Status s = tray.create_icon(options); !s) return s;
  // Many desktops run without a notification area; the hotkey and a second
  // launch still reach the widget, and the icon shows when an area appears.
  if (!tray.available()) {
    app.log().write("tray: no notification area; the icon appears when one starts");
  }
  return {};
}

}  // namespace

std::string SetupOutcome::fatal_message() const {
  switch (kind) {
    case Kind::kFailed:
      return kSetupFailurePrefix + error;
    case Kind::kMissingWindow:
      return kMissingWindowMessage;
    default:
      return {};
  }
}

SetupOutcome run_setup(App& app, const std::vector<uint8_t>& tray_icon_png) {
  auto folder = app.platform().environment.config_dir();
  if (!folder) return failed("the per-user configuration folder cannot be resolved");
  const auto path = *folder / ZWC_APP_ID / kPrefsFileName;
  const Prefs prefs = read_prefs(path);
  auto state = std::make_unique<AppState>(path, prefs);
  // The state has to exist by now, because it supplies the path read here. Setup goes on when
  // there is no usable copy.
  state->settings = read_settings_file(state->settings_path, app.log(), std::time(nullptr));
  // `state` is empty after this move; the steps below use the local `prefs`.
  app.set_state(std::move(state));

  Window* window = app.main_window();
  if (!window) return {SetupOutcome::Kind::kMissingWindow, {}};
  window->set_always_on_top(prefs.always_on_top);
  place_window(*window, prefs, app.log());
  app.show_fallback().start(kShowFallbackDelay);

  // When the tray fails, no shortcut is registered.
  if (Status tray = build_tray(app, tray_icon_png); !tray) return failed(tray.error());
  app.platform().hotkey.set_action_name(toggle_action_name(app.translations()));
  app.platform().hotkey.register_shortcut(kWidgetShortcut);
  return {};
}

}  // namespace zwc
