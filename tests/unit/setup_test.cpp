/*
 * Runs run_setup against a fake platform and checks what the start leaves behind: the window's
 * place and flags, the tray menu and icon, the hotkey, the app state and the prefs file. A test
 * that needs a saved record, a missing part or a failing step arranges it on its SetupHost before
 * run_setup, because the start reads it there. Afterwards it compares the calls and values the
 * fakes recorded. The tests about showing the window also move the fake loop's time forward by
 * hand.
 */
#include "core/setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/hotkey_handlers.h"
#include "core/tray_handlers.h"
#include "core/window_show.h"
#include "fake_platform.h"
#include "freedesktop/shortcut_keys.h"

namespace zwc {
namespace {

using namespace std::chrono_literals;
using testing::FakeHost;
using testing::make_monitor;
using testing::read_file;
using testing::TempFolder;
using Calls = std::vector<std::string>;

const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G'};

struct SetupHost : FakeHost {
  // The config member is built before this body runs, so its path can be given to the environment
  // here. The single primary monitor fixes the default place, which the tests expect at 1550,-14.
  SetupHost() {
    environment.config = config.path();
    window.monitors = {make_monitor(1.0, {{0, 0}, {1920, 1040}})};
    window.primary = 0;
  }
  std::filesystem::path prefs_path() const {
    return config.path() / "app.zephalo.WorldClock" / "window.json";
  }
  // The folders come first because an output stream does not create them. The temporary stream
  // closes at the end of its statement, so the text is on disk before run_setup reads it.
  void write_prefs(const std::string& text) {
    std::filesystem::create_directories(prefs_path().parent_path());
    std::ofstream(prefs_path()) << text;
  }
  TempFolder config;
};

TEST(Setup, FirstStartPlacesTheHiddenWindowAndBuildsTrayAndHotkey) {
  SetupHost host;
  const SetupOutcome outcome = run_setup(*host.app, kPng);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.fatal_message(), "");

  ASSERT_NE(host.app->state(), nullptr);
  EXPECT_EQ(host.app->state()->prefs_path, host.prefs_path());
  EXPECT_EQ(host.app->state()->prefs, Prefs{});
  EXPECT_EQ(host.window.calls, (Calls{"on_top false", "move 1550,-14"}));
  EXPECT_FALSE(host.window.visible);

  // Each entry is flattened to id:label, so one comparison covers order and text. An entry with
  // neither, as on both sides of reset, becomes a lone colon.
  std::vector<std::string> menu;
  ASSERT_TRUE(host.tray.menu.has_value());
  for (const MenuEntry& entry : *host.tray.menu) menu.push_back(entry.id + ":" + entry.label);
  EXPECT_EQ(menu, (std::vector<std::string>{"toggle:Show / hide widget", "add:Add a city…",
                                            "settings:Settings…", ":", "reset:Reset position", ":",
                                            "site:Free meeting planner — zephalo.app",
                                            "quit:Quit Zephalo World Clock"}));
  EXPECT_EQ(host.tray.image, kPng);
  ASSERT_TRUE(host.tray.icon.has_value());
  EXPECT_EQ(host.tray.icon->id, "main");
  EXPECT_EQ(host.tray.icon->tooltip, "Zephalo World Clock");
  EXPECT_FALSE(host.tray.icon->menu_on_left_click);
  ASSERT_EQ(host.hotkey.registered.size(), 1u);
  EXPECT_EQ(shortcut_keys(host.hotkey.registered[0]), "Ctrl+Alt+Shift+W");
  EXPECT_EQ(host.hotkey.action_name, "Show / hide widget");
  // Nothing is written until the first snap or always-on-top change.
  EXPECT_FALSE(std::filesystem::exists(host.prefs_path()));
}

TEST(Setup, TheTrayHandlersReachTheCore) {
  SetupHost host;
  ASSERT_TRUE(run_setup(*host.app, kPng).ok());
  // Drops the calls made by the start, so the list below holds only what the click caused.
  host.window.calls.clear();
  host.tray.icon->on_pointer({TrayEventKind::kClick, MouseButton::kLeft, ButtonState::kUp});
  host.tray.icon->on_menu("quit");
  EXPECT_EQ(host.window.calls, (Calls{"show", "focus"}));
  EXPECT_EQ(host.shell.exit_codes, std::vector<int>{0});
}

TEST(Setup, ShowsTheWindowAfterTheFallbackDelayWithoutFocus) {
  SetupHost host;
  ASSERT_TRUE(run_setup(*host.app, kPng).ok());
  // The delay is 2500 ms: 1000 + 1499 stops one millisecond short and the next step reaches it.
  // The further 10 s show that it fires once.
  host.loop.advance(1000ms);
  host.window.hide();  // the page hides it early: the fallback still shows it
  host.loop.advance(1499ms);
  EXPECT_FALSE(host.window.visible);
  host.loop.advance(1ms);
  EXPECT_TRUE(host.window.visible);
  EXPECT_FALSE(host.window.focused);
  host.loop.advance(10s);
  EXPECT_EQ(std::count(host.window.calls.begin(), host.window.calls.end(), "show"), 1);
}

// Hidden with the hotkey a moment after the page showed the card: the start's
// fallback does not bring it back.
TEST(Setup, TheFallbackEndsWhenThePageIsReady) {
  SetupHost host;
  ASSERT_TRUE(run_setup(*host.app, kPng).ok());
  host.loop.advance(300ms);
  ASSERT_TRUE(dispatch_command_text(*host.app, "ready", "{}").ok());
  host.loop.advance(500ms);
  // The page's ready at 300 ms made the one show, and this toggle at 800 ms hides the window. The
  // 10 s below run past the 2500 ms mark, where a pending fallback would add a second show.
  toggle_window(*host.app);
  ASSERT_FALSE(host.window.visible);
  host.loop.advance(10s);
  EXPECT_FALSE(host.window.visible);
  EXPECT_EQ(std::count(host.window.calls.begin(), host.window.calls.end(), "show"), 1);
}

TEST(Setup, RestoresTheSavedPlaceAndAlwaysOnTop) {
  SetupHost host;
  host.write_prefs(R"({"px": 300, "py": 200, "always_on_top": true})");
  ASSERT_TRUE(run_setup(*host.app, kPng).ok());
  EXPECT_EQ(host.app->state()->prefs, (Prefs{300, 200, true}));
  EXPECT_EQ(host.window.calls, (Calls{"on_top true", "move 300,200"}));
}

TEST(Setup, ADamagedFileGivesTheDefaultsAndStaysUntilTheNextSave) {
  SetupHost host;
  // With always_on_top missing the whole record is refused: the valid-looking 100,100 is not used
  // either, and the window goes to the default place.
  host.write_prefs(R"({"px": 100, "py": 100})");
  ASSERT_TRUE(run_setup(*host.app, kPng).ok());
  EXPECT_EQ(host.app->state()->prefs, Prefs{});
  EXPECT_EQ(host.window.calls, (Calls{"on_top false", "move 1550,-14"}));
  EXPECT_EQ(read_file(host.prefs_path()), R"({"px": 100, "py": 100})");
}

TEST(Setup, FailuresThatStopTheProgram) {
  struct Case {
    const char* name;
    bool no_config;
    bool no_window;
    std::string tray_step;
    std::string message;
  } cases[] = {
      {"no config folder", true, false, "",
       "Failed to setup app: the per-user configuration folder cannot be resolved"},
      {"no main window", false, true, "", "main window"},
      {"menu", false, false, "menu", "Failed to setup app: menu refused"},
      {"icon image", false, false, "decode", "Failed to setup app: not a PNG"},
      {"icon", false, false, "icon", "Failed to setup app: icon refused"},
  };
  for (const auto& c : cases) {
    SetupHost host;
    if (c.no_config) host.environment.config.reset();
    if (c.no_window) host.shell.window = nullptr;
    host.tray.failing_step = c.tray_step;
    const SetupOutcome outcome = run_setup(*host.app, kPng);
    EXPECT_FALSE(outcome.ok()) << c.name;
    // The missing window gives its message bare, while the other four cases carry the "Failed to
    // setup app: " prefix.
    EXPECT_EQ(outcome.fatal_message(), c.message) << c.name;
    // A stopped start must leave no hotkey behind, which holds as long as registration follows the
    // config, window and tray steps.
    EXPECT_TRUE(host.hotkey.registered.empty()) << c.name;
  }
}

TEST(Setup, CarriesOnWithoutHotkeyOrNotificationArea) {
  SetupHost host;
  TempFolder logs;
  host.environment.vars["WC_DEBUG"] = "";
  host.environment.temp = logs.path();
  host.hotkey.fails = true;
  host.tray.area_available = false;
  // Refused always-on-top and move calls are not fatal either, so four separate failures are in
  // play while run_setup must still succeed.
  host.window.failing = {"on_top", "move"};
  ASSERT_TRUE(run_setup(*host.app, kPng).ok());
  EXPECT_NE(read_file(logs.path() / "world-clock-debug.log")
                .find("tray: no notification area; the icon appears when one starts\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zwc
