#include "core/tray_handlers.h"

#include <nlohmann/json.hpp>

#include "core/placement.h"
#include "core/site.h"
#include "core/window_show.h"

namespace zwc {

namespace {

MenuEntry item(const char* id, std::string label) {
  return {MenuEntry::Kind::kItem, id, std::move(label)};
}

MenuEntry separator() { return {MenuEntry::Kind::kSeparator, "", ""}; }

// Shows and focuses the widget, then asks the page to open a panel.
void open_panel(App& app, const std::string& panel) {
  show_window(app);
  if (Window* window = app.main_window()) {
    window->emit(kUiOpenEvent, nlohmann::json(panel).dump());
  }
}

// Puts the widget back at the default place. The saved position changes
// only through the snap that the resulting move triggers.
void reset_position(App& app) {
  Window* window = app.main_window();
  if (!window) return;
  place_window(*window, Prefs{}, app.log());
  show_window(app);
}

}  // namespace

std::string toggle_action_name(const Translations& tr) { return tr.get(N_("Show / hide widget")); }

std::vector<MenuEntry> tray_menu_entries(const Translations& tr) {
  return {
      item("toggle", toggle_action_name(tr)),
      item("add", tr.get(N_("Add a city…"))),
      item("settings", tr.get(N_("Settings…"))),
      separator(),
      item("reset", tr.get(N_("Reset position"))),
      separator(),
      // TRANSLATORS: {site} is the web site's name, "zephalo.app".
      item("site", fill(tr.get(N_("Free meeting planner — {site}")), "site", kSiteDomain)),
      // TRANSLATORS: {app} is the product's name, "Zephalo World Clock".
      item("quit", fill(tr.get(N_("Quit {app}")), "app", ZWC_PRODUCT_NAME)),
  };
}

void apply_language(App& app, const std::string& tag) {
  if (tag == app.translations().language()) return;
  Translations translations;
  if (tag != "en") {
    if (auto module = app.read_catalogue(tag)) {
      translations = Translations::from_module(tag, *module);
    }
    if (translations.empty()) app.log().write("language: no catalogue for " + tag);
  }
  app.set_translations(std::move(translations));
  (void)app.platform().tray.relabel_menu(tray_menu_entries(app.translations()),
                                         app.translations().right_to_left());
  app.platform().hotkey.set_action_name(toggle_action_name(app.translations()));
}

void on_tray_click(App& app, const TrayEvent& event) {
  if (event.kind == TrayEventKind::kClick && event.button == MouseButton::kLeft &&
      event.state == ButtonState::kUp) {
    toggle_window(app);
  }
}

void on_tray_menu(App& app, const std::string& id) {
  if (id == "toggle") {
    toggle_window(app);
  } else if (id == "add" || id == "settings") {
    open_panel(app, id);
  } else if (id == "reset") {
    reset_position(app);
  } else if (id == "site") {
    open_site_path(app, kTraySitePath);
  } else if (id == "quit") {
    app.platform().shell.request_exit(0);
  }
}

}  // namespace zwc
