// The keys the page shows for the show/hide action: the widget's own in each
// service's spelling, and the ones the desktop reports, followed as they
// change.
#include "core/hotkey_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/commands.h"
#include "fake_platform.h"
#include "freedesktop/shortcut_keys.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::LoggedHost;

TEST(ShortcutKeys, EachServiceGetsItsOwnSpelling) {
  EXPECT_EQ(shortcut_keys(kWidgetShortcut), "Ctrl+Alt+Shift+W");
  EXPECT_EQ(gnome_binding(kWidgetShortcut), "<Control><Alt><Shift>w");
  EXPECT_EQ(portal_trigger(kWidgetShortcut), "CTRL+ALT+SHIFT+w");
  const Shortcut super{kModSuper | kModControl, PhysicalKey::kW};
  EXPECT_EQ(shortcut_keys(super), "Ctrl+Meta+W");
  EXPECT_EQ(gnome_binding(super), "<Control><Super>w");
}

TEST(ShortcutKeys, GnomeBindingsReadAsTheUserReadsThem) {
  const struct {
    const char* binding;
    const char* keys;
  } cases[] = {
      {"<Control><Alt><Shift>w", "Ctrl+Alt+Shift+W"},
      {"<Shift><Primary><Mod1>w", "Ctrl+Alt+Shift+W"},
      {"<Super>q", "Meta+Q"},
      {"<Alt>F1", "Alt+F1"},
      {"<Hyper>space", "Hyper+space"},
      {"disabled", ""},
      {"<Control>", ""},
      {"<Control", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gnome_binding_keys(c.binding), c.keys) << c.binding;
}

struct KeysHost : LoggedHost {
  std::string get_os_keys() {
    return json::parse(dispatch_command(*app, "get_os", json::object()).value())["hotkey"];
  }
  std::vector<std::string> told() const {
    std::vector<std::string> emits;
    for (const std::string& call : window.calls) {
      if (call.rfind("emit settings:changed ", 0) == 0) emits.push_back(call.substr(22));
    }
    return emits;
  }
};

TEST(HotkeyKeys, ARebindReachesThePageOnceItHasAsked) {
  KeysHost host;
  // Before the page asks, a change is only logged: the page reads the keys when it asks.
  host.hotkey.rebind("Ctrl+Alt+Q");
  EXPECT_TRUE(host.told().empty());
  EXPECT_EQ(host.get_os_keys(), "Ctrl+Alt+Q");

  host.hotkey.rebind("Meta+Space");
  host.hotkey.rebind("Meta+Space");  // no change, nothing said
  host.hotkey.rebind("");            // no keys bound
  EXPECT_EQ(host.told(),
            (std::vector<std::string>{R"({"hotkey":"Meta+Space"})", R"({"hotkey":""})"}));
  EXPECT_EQ(host.get_os_keys(), "");
  const std::string log = host.log_text();
  EXPECT_NE(log.find("hotkey: the keys are now Ctrl+Alt+Q\n"), std::string::npos) << log;
  EXPECT_NE(log.find("hotkey: the keys are now Meta+Space\n"), std::string::npos) << log;
  EXPECT_NE(log.find("hotkey: the keys are now none\n"), std::string::npos) << log;

  // A page that is not listening loses the event, and the log says so.
  host.window.failing = {"emit"};
  host.hotkey.rebind("Ctrl+Alt+W");
  EXPECT_NE(host.log_text().find("hotkey: emit refused\n"), std::string::npos);
  EXPECT_EQ(host.get_os_keys(), "Ctrl+Alt+W");
}

TEST(HotkeyKeys, OnGnomeTheWidgetsEntryHoldsTheKeys) {
  KeysHost host;
  host.environment.vars["XDG_CURRENT_DESKTOP"] = "ubuntu:GNOME";
  host.environment.executable = "/opt/zwc/zephalo-world-clock";
  host.hotkey.everywhere = false;
  host.hotkey.bound = "Ctrl+Alt+Shift+W";  // the X grab, inside the widget's windows only
  EXPECT_EQ(host.get_os_keys(), "Ctrl+Alt+Shift+W");

  dispatch_command(*host.app, "shortcut", json{{"action", "add"}});
  const std::string path = host.keybindings.list.back();
  host.keybindings.entries[path].binding = "<Primary><Super>k";  // changed in GNOME Settings
  EXPECT_EQ(host.get_os_keys(), "Ctrl+Meta+K");
  host.keybindings.entries[path].binding = "";  // switched off there
  EXPECT_EQ(host.get_os_keys(), "");

  host.window.calls.clear();
  dispatch_command(*host.app, "shortcut", json{{"action", "remove"}});
  EXPECT_EQ(host.told(), std::vector<std::string>{R"({"hotkey":"Ctrl+Alt+Shift+W"})"});
  // GNOME's settings missing: the hotkey's own keys.
  host.keybindings.missing = "GNOME's keyboard settings are not installed";
  EXPECT_EQ(host.get_os_keys(), "Ctrl+Alt+Shift+W");
}

}  // namespace
}  // namespace zwc
