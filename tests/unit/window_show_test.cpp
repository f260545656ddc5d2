// show_window, toggle_window and the handlers that reach them: tray icon, tray menu,
// hotkey and second launch.
#include "core/window_show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/launch_handlers.h"
#include "core/tray_handlers.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using testing::FakeHost;
using testing::make_monitor;
using Calls = std::vector<std::string>;

// Each test drives one entry point against a fresh FakeHost and compares host.window.calls, the
// ordered log of what was done to the window. Tray clicks, the tray menu, the hotkey and a second
// launch all end in the show or toggle behaviour that the first two tests pin down, so later tests
// only check which of the two was reached. The visibility and front queries leave no entry in the
// log, while an action that fails still does. A new fake window starts hidden, so a toggle on it
// logs show, then focus.
TEST(ToggleWindow, TogglesOrShows) {
  struct Case {
    const char* name;
    bool visible;
    bool front_most;
    const char* failing;
    bool force_show;
    Calls calls;
  } cases[] = {
      {"visible in front hides", true, true, "", false, {"hide"}},
      {"visible behind another window comes forward", true, false, "", false, {"focus"}},
      {"failed front query counts as in front", true, false, "front", false, {"hide"}},
      {"hidden shows and focuses", false, true, "", false, {"show", "focus"}},
      {"failed query counts as hidden", true, true, "visible", false, {"show", "focus"}},
      {"show on visible focuses", true, true, "", true, {"show", "focus"}},
      {"show on hidden", false, true, "", true, {"show", "focus"}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.window.visible = c.visible;
    host.window.front_most = c.front_most;
    // An empty name means no failure, so the list stays empty for those rows. A failed visibility
    // query leads to showing and a failed front query to hiding, so each error has a fixed
    // outcome.
    if (*c.failing) host.window.failing = {c.failing};
    // The same window state gives different results here: visible and in front, toggle_window
    // hides it, while show_window still logs show and focus.
    if (c.force_show) {
      show_window(*host.app);
    } else {
      toggle_window(*host.app);
    }
    EXPECT_EQ(host.window.calls, c.calls) << c.name;
  }
}

TEST(ToggleWindow, IgnoresFailuresAndAMissingWindow) {
  FakeHost host;
  // Focus is still attempted after show has failed, and neither error reaches the caller.
  host.window.failing = {"show", "focus"};
  toggle_window(*host.app);
  EXPECT_EQ(host.window.calls, (Calls{"show", "focus"}));
  // Only the shell's pointer is cleared. The fake window keeps its log, so a count still at 2
  // proves that show_window did nothing.
  host.shell.window = nullptr;
  show_window(*host.app);
  EXPECT_EQ(host.window.calls.size(), 2u);
}

TEST(TrayClick, OnlyALeftButtonReleaseToggles) {
  using K = TrayEventKind;
  using B = MouseButton;
  using S = ButtonState;
  struct Case {
    TrayEvent event;
    bool toggles;
  } cases[] = {
      {{K::kClick, B::kLeft, S::kUp}, true},    {{K::kClick, B::kLeft, S::kDown}, false},
      {{K::kClick, B::kRight, S::kUp}, false},  {{K::kClick, B::kRight, S::kDown}, false},
      {{K::kClick, B::kMiddle, S::kUp}, false}, {{K::kDoubleClick, B::kLeft, S::kUp}, false},
      {{K::kEnter, B::kLeft, S::kUp}, false},   {{K::kMove, B::kLeft, S::kUp}, false},
      {{K::kLeave, B::kLeft, S::kUp}, false},
  };
  // The rows have no names, so a failure prints the row's index: 0 is the left release, the one
  // row that toggles.
  for (size_t i = 0; i < std::size(cases); ++i) {
    FakeHost host;
    on_tray_click(*host.app, cases[i].event);
    const Calls expected = cases[i].toggles ? Calls{"show", "focus"} : Calls{};
    EXPECT_EQ(host.window.calls, expected) << i;
  }
  // A double click is two releases and its own event: shown, then hidden.
  FakeHost host;
  // The first release shows the window and the second hides it. If the double click event toggled
  // as well, the window would end up visible again.
  on_tray_click(*host.app, {K::kClick, B::kLeft, S::kUp});
  on_tray_click(*host.app, {K::kClick, B::kLeft, S::kUp});
  on_tray_click(*host.app, {K::kDoubleClick, B::kLeft, S::kUp});
  EXPECT_FALSE(host.window.visible);
}

TEST(TrayMenu, EntriesInOrderWithTypographicLabels) {
  // The comparison covers order, count and the empty id and label of both separators. The labels'
  // ellipsis and dash are written as UTF-8 bytes, so the expected text does not depend on this
  // source file's encoding.
  const std::vector<MenuEntry> expected = {
      {MenuEntry::Kind::kItem, "toggle", "Show / hide widget"},
      {MenuEntry::Kind::kItem, "add", "Add a city\xE2\x80\xA6"},
      {MenuEntry::Kind::kItem, "settings", "Settings\xE2\x80\xA6"},
      {MenuEntry::Kind::kSeparator, "", ""},
      {MenuEntry::Kind::kItem, "reset", "Reset position"},
      {MenuEntry::Kind::kSeparator, "", ""},
      {MenuEntry::Kind::kItem, "site", "Free meeting planner \xE2\x80\x94 " ZWC_SITE_DOMAIN},
      {MenuEntry::Kind::kItem, "quit", "Quit Zephalo World Clock"},
  };
  EXPECT_EQ(tray_menu_entries(), expected);
}

TEST(TrayMenu, EachIdDoesItsActionAndUnknownIdsNothing) {
  // Ids match exactly: "Quit" with a capital and "toggle " with a trailing space do nothing. The
  // settings row starts visible to show that opening a panel never hides the window, and the emit
  // comes after show and focus.
  struct Case {
    std::string id;
    bool visible;
    Calls calls;
    std::vector<std::string> opened;
    std::vector<int> exits;
  } cases[] = {
      {"toggle", true, {"hide"}, {}, {}},
      {"toggle", false, {"show", "focus"}, {}, {}},
      {"add", false, {"show", "focus", "emit ui:open \"add\""}, {}, {}},
      {"settings", true, {"show", "focus", "emit ui:open \"settings\""}, {}, {}},
      {"reset", false, {"move 1550,-14", "show", "focus"}, {}, {}},
      {"site", false, {}, {ZWC_SITE_BASE_URL "/?ref=world-clock-tray"}, {}},
      {"quit", true, {}, {}, {0}},
      {"Quit", false, {}, {}, {}},
      {"toggle ", false, {}, {}, {}},
      {"", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.window.visible = c.visible;
    // The monitor and the start position matter to the reset row, which must move the window from
    // 5,5 to 1550,-14 before showing it. The other rows expect no move.
    host.window.monitors = {make_monitor(1.0, {{0, 0}, {1920, 1040}})};
    host.window.primary = 0;
    host.window.position = {5, 5};
    on_tray_menu(*host.app, c.id);
    EXPECT_EQ(host.window.calls, c.calls) << c.id;
    EXPECT_EQ(host.url_opener.opened, c.opened) << c.id;
    EXPECT_EQ(host.shell.exit_codes, c.exits) << c.id;
  }
}

TEST(TrayMenu, ResetLeavesTheStoredPositionToTheSnap) {
  FakeHost host;
  host.window.monitors = {make_monitor(1.0, {{0, 0}, {1920, 1040}})};
  host.window.primary = 0;
  // The stored position 10,10 differs from the reset target 1550,-14, so a reset that wrote its
  // target into the prefs would be noticed below.
  host.app->set_state(std::make_unique<AppState>("/nonexistent/window.json", Prefs{10, 10, true}));
  on_tray_menu(*host.app, "reset");
  EXPECT_EQ(host.window.position, (PhysicalPosition{1550, -14}));
  EXPECT_EQ(host.app->state()->prefs, (Prefs{10, 10, true}));
  // This rules out one exact log entry, whatever else the reset logs: it must not switch off
  // staying on top.
  EXPECT_TRUE(std::find(host.window.calls.begin(), host.window.calls.end(), "on_top false") ==
              host.window.calls.end());
}

TEST(TrayMenu, PanelOpeningIgnoresAFailedEmit) {
  FakeHost host;
  // With both emit and show failing, all three steps are still tried in order, so an error in one
  // does not cut off the next.
  host.window.failing = {"emit", "show"};
  on_tray_menu(*host.app, "add");
  EXPECT_EQ(host.window.calls, (Calls{"show", "focus", "emit ui:open \"add\""}));
}

TEST(Hotkey, APressTogglesAndAReleaseDoesNothing) {
  FakeHost host;  // the App registered its handler with the hotkey service
  host.hotkey.send(KeyState::kPressed);
  EXPECT_TRUE(host.window.visible);
  // If the release toggled too, one tap of the hotkey would show the window and hide it again at
  // once.
  host.hotkey.send(KeyState::kReleased);
  EXPECT_TRUE(host.window.visible);
  host.hotkey.send(KeyState::kPressed);
  EXPECT_FALSE(host.window.visible);
  // Three entries for three key events: two from the first press, none from the release, one from
  // the second press.
  EXPECT_EQ(host.window.calls, (Calls{"show", "focus", "hide"}));
}

TEST(SecondInstance, ShowsAndFocusesWhateverTheArguments) {
  // Starting visible is the telling case: a plain second launch must bring the window forward,
  // where a toggle would hide it.
  for (bool visible : {false, true}) {
    FakeHost host;
    host.window.visible = visible;
    on_second_instance(*host.app,
                       {{"zephalo-world-clock", "--anything"}, "/tmp", "launcher_TIME1"});
    EXPECT_EQ(host.window.calls, (Calls{"show", "focus"}));
    EXPECT_TRUE(host.window.visible);
  }
}

TEST(SecondInstance, TheToggleOptionTogglesAndNothingElseLooksLikeIt) {
  for (bool visible : {false, true}) {
    FakeHost host;
    host.window.visible = visible;
    // The option stands behind another argument, so the whole list after the program name has to
    // be searched, not just its first entry.
    on_second_instance(*host.app, {{"zephalo-world-clock", "--x", "--toggle"}, "/tmp", ""});
    EXPECT_EQ(host.window.visible, !visible);
  }
  // The program's own name, a prefix or a longer word is no toggle.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--toggle"},
                                             {"zephalo-world-clock", "--toggled"},
                                             {"zephalo-world-clock", "-toggle"}}) {
    FakeHost host;
    // The window starts visible because a wrongly recognised toggle would then hide it and fail
    // the check.
    host.window.visible = true;
    on_second_instance(*host.app, {args, "/tmp", ""});
    EXPECT_TRUE(host.window.visible) << args.back();
  }
}

}  // namespace
}  // namespace zwc
