/*
 * Drives the command dispatcher against a fake host and compares the JSON text it answers, the
 * calls that reach the window, the login items and the URL opener, and what ends up in the log or
 * the saved preferences. Commands go in as parsed JSON or, through the text variant, as raw text.
 * Bad arguments reject a call before it has an effect, while a platform failure still gives a
 * successful answer. The later fit tests rely on state kept between calls: a fit that pushes the
 * window up remembers where it stood, and later fits and snaps use or drop that place.
 */
#include "core/commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/placement.h"
#include "core/site.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::LoggedHost;
using testing::make_monitor;
using testing::read_file;
using testing::TempFolder;

// A logged host with its state in a temporary folder, and a shorthand for
// running a command.
struct CommandHost : LoggedHost {
  // The body runs after the members are built, so the folder exists by the time the state is
  // attached to it.
  CommandHost() { give_state(config.path()); }
  // `args` must be valid JSON, because this parse throws on anything else. Tests of malformed text
  // call dispatch_command_text instead.
  CommandAnswer run(const char* name, const char* args = "{}") {
    return dispatch_command(*app, name, json::parse(args));
  }
  TempFolder config;
};

TEST(GetOs, ReportsTheStoredFlagTheLoginStateAndTheKeys) {
  CommandHost host;
  EXPECT_EQ(
      host.run("get_os").value(),
      R"({"alwaysOnTop":false,"openAtLogin":false,"platform":"linux","hotkey":"Ctrl+Alt+Shift+W"})");
  host.app->state()->prefs.always_on_top = true;
  host.window.on_top = false;  // the stored choice is reported, not the window
  host.login_items.enabled = true;
  host.hotkey.bound = "";  // the desktop reports no keys bound
  EXPECT_EQ(host.run("get_os").value(),
            R"({"alwaysOnTop":true,"openAtLogin":true,"platform":"linux","hotkey":""})");
  // `enabled` is still true here; a login state that cannot be read is reported as false rather
  // than failing the command.
  host.login_items.query_fails = true;
  EXPECT_EQ(host.run("get_os").value(),
            R"({"alwaysOnTop":true,"openAtLogin":false,"platform":"linux","hotkey":""})");
}

// A null counts as an absent key and an unknown key is ignored, so neither causes a call. False is
// a real value: it produces a call of its own.
TEST(SetOs, AppliesOnlyThePresentKeys) {
  struct Case {
    const char* args;
    std::vector<std::string> window_calls;
    std::vector<std::string> login_calls;
  } cases[] = {
      {"{}", {}, {}},
      {R"({"alwaysOnTop":null,"openAtLogin":null,"other":1})", {}, {}},
      {R"({"alwaysOnTop":true})", {"on_top true"}, {}},
      {R"({"openAtLogin":true})", {}, {"enable"}},
      {R"({"openAtLogin":false})", {}, {"disable"}},
      {R"({"alwaysOnTop":false,"openAtLogin":true})", {"on_top false"}, {"enable"}},
  };
  for (const auto& c : cases) {
    // A new host for each case keeps the recorded calls of one from showing up in the next.
    CommandHost host;
    EXPECT_EQ(host.run("set_os", c.args).value(), "null") << c.args;
    EXPECT_EQ(host.window.calls, c.window_calls) << c.args;
    EXPECT_EQ(host.login_items.calls, c.login_calls) << c.args;
  }
}

// The two settings differ after a failure. The always-on-top choice is stored by the host itself,
// so it is saved and reported although the window refused it. The login state is asked of the
// platform, so a failed change is reported as still off.
TEST(SetOs, StoresAlwaysOnTopEvenWhenTheWindowRefusesIt) {
  CommandHost host;
  host.window.failing = {"on_top"};
  host.login_items.change_fails = true;
  EXPECT_EQ(host.run("set_os", R"({"alwaysOnTop":true,"openAtLogin":true})").value(), "null");
  // The whole file text is compared, so indentation and key order are part of what is expected.
  // The position is null because nothing has saved one yet.
  EXPECT_EQ(read_file(host.config.path() / "window.json"),
            "{\n  \"px\": null,\n  \"py\": null,\n  \"always_on_top\": true\n}");
  EXPECT_EQ(
      host.run("get_os").value(),
      R"({"alwaysOnTop":true,"openAtLogin":false,"platform":"linux","hotkey":"Ctrl+Alt+Shift+W"})");
}

TEST(SetOs, AWrongTypeRejectsTheWholeCallBeforeAnyEffect) {
  CommandHost host;
  auto answer = host.run("set_os", R"({"alwaysOnTop":"yes","openAtLogin":true})");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "invalid args `alwaysOnTop` for command `set_os`: invalid type: string \"yes\", "
            "expected a boolean");
  // This is the harder order: the valid alwaysOnTop comes before the bad key. Applying keys while
  // reading them would leave an on_top call behind, so both must be decoded before either is
  // applied.
  answer = host.run("set_os", R"({"alwaysOnTop":true,"openAtLogin":1})");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "invalid args `openAtLogin` for command `set_os`: invalid type: integer `1`, "
            "expected a boolean");
  EXPECT_TRUE(host.window.calls.empty());
  EXPECT_TRUE(host.login_items.calls.empty());
  EXPECT_FALSE(host.app->state()->prefs.always_on_top);
}

TEST(Fit, TheWorkedExampleLimitsTheHeightAndMovesTheWindowUp) {
  CommandHost host;
  host.window.monitors = {make_monitor(1.25, {{0, 0}, {1920, 1032}})};
  host.window.current = 0;
  host.window.position = {1500, 600};
  // The work area has room for a card of 1032 / 1.25 = 825 CSS pixels less the margin.
  EXPECT_EQ(host.run("fit", R"({"width":359.2,"height":512.4,"margin":22})").value(),
            R"({"maxHeight":781.0})");
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{"move 1500,336", "resize 404x556.8"}));
  // The logged position already shows the move, but the logged size is the fake's own 384x612: the
  // fake records a resize without taking on the new size.
  EXPECT_EQ(host.log_text(),
            "fit 359.2x512.4 -> 404x556.8; outer Ok(PhysicalPosition { x: 1500, y: 336 }) "
            "Ok(PhysicalSize { width: 384, height: 612 })\n");
}

// The margin is the style sheet's: the window grows by it on each side and the
// room answered leaves it out; what no card margin could be counts as none.
TEST(Fit, TheMarginIsThePagesAndOnlyAPlausibleOneCounts) {
  // Both ends of the range 0 to 64 count. With 8.5 the window is 300 + 17 = 317 wide and the room
  // is 1000 - 17 = 983. With 64.5, a negative number, a string or null, the command still
  // succeeds, with the margin taken as 0.
  const struct {
    const char* margin;
    const char* resize;
    const char* room;
  } cases[] = {
      {R"(,"margin":22)", "resize 344x544", R"({"maxHeight":956.0})"},
      {R"(,"margin":8.5)", "resize 317x517", R"({"maxHeight":983.0})"},
      {R"(,"margin":64)", "resize 428x628", R"({"maxHeight":872.0})"},
      {R"(,"margin":0)", "resize 300x500", R"({"maxHeight":1000.0})"},
      {"", "resize 300x500", R"({"maxHeight":1000.0})"},
      {R"(,"margin":-1)", "resize 300x500", R"({"maxHeight":1000.0})"},
      {R"(,"margin":64.5)", "resize 300x500", R"({"maxHeight":1000.0})"},
      {R"(,"margin":"22")", "resize 300x500", R"({"maxHeight":1000.0})"},
      {R"(,"margin":null)", "resize 300x500", R"({"maxHeight":1000.0})"},
  };
  for (const auto& c : cases) {
    CommandHost host;
    host.window.monitors = {make_monitor(1, {{0, 0}, {1920, 1000}})};
    host.window.current = 0;
    host.window.position = {100, 100};
    // The fragment brings its own leading comma, so the empty one leaves the key out altogether.
    const std::string args = std::string(R"({"width":300,"height":500)") + c.margin + "}";
    EXPECT_EQ(dispatch_command_text(*host.app, "fit", args).value(), c.room) << args;
    EXPECT_EQ(host.window.calls, std::vector<std::string>{c.resize}) << args;
  }
}

// 516.5 + 44 = 560.5 is 700.625 physical pixels, rounded up to 701, which is 560.8 in CSS pixels.
// Whole numbers are logged without a decimal part. The fake's size is set by hand to the matching
// 480x701. The window keeps its place even though its right edge, 2098 + 480 = 2578, is past the
// monitor's 2560.
TEST(Fit, LogsThePageNumbersInTheirShortestForm) {
  CommandHost host;
  host.window.monitors = {make_monitor(1.25, {{0, 0}, {2560, 1392}})};
  host.window.current = 0;
  host.window.position = {2098, -17};
  host.window.size = {480, 701};
  host.run("fit", R"({"width":340,"height":516.5,"margin":22})");
  EXPECT_EQ(host.log_text(),
            "fit 340x516.5 -> 384x560.8; outer Ok(PhysicalPosition { x: 2098, y: -17 }) "
            "Ok(PhysicalSize { width: 480, height: 701 })\n");
}

// The work area is 1040 high, so a card gets at most 1040 - 44 = 996. In the case that reaches
// below, 499.1 + 44 rounds up to 544 and the top goes to 1040 - 544 = 496, while x stays at -700
// although that is outside the work area. A top at -14 stays too, since its bottom at 1026 still
// fits. Without a monitor or a position the height asked for is used unlimited: 2000 + 44 = 2044.
TEST(Fit, LimitsOnlyWithAMonitorAndNeverMovesDownOrSideways) {
  struct Case {
    const char* name;
    const char* args;
    PhysicalPosition at;
    std::vector<std::string> failing;
    bool no_monitor;
    std::vector<std::string> calls;
  } cases[] = {
      {"fits",
       R"({"width":300,"height":500,"margin":22})",
       {100, 100},
       {},
       false,
       {"resize 344x544"}},
      {"taller than the work area",
       R"({"width":300,"height":2000,"margin":22})",
       {100, 100},
       {},
       false,
       {"move 100,0", "resize 344x1040"}},
      {"top above the work area stays",
       R"({"width":300,"height":2000,"margin":22})",
       {100, -14},
       {},
       false,
       {"resize 344x1040"}},
      {"bottom reaches below",
       R"({"width":300.2,"height":499.1,"margin":22})",
       {-700, 600},
       {},
       false,
       {"move -700,496", "resize 345x544"}},
      {"monitor query fails",
       R"({"width":300,"height":2000,"margin":22})",
       {100, 100},
       {"current"},
       false,
       {"resize 344x2044"}},
      {"no monitor reported",
       R"({"width":300,"height":2000,"margin":22})",
       {100, 100},
       {},
       true,
       {"resize 344x2044"}},
      {"position query fails",
       R"({"width":300,"height":2000,"margin":22})",
       {100, 100},
       {"position"},
       false,
       {"resize 344x2044"}},
      {"refused move and resize are ignored",
       R"({"width":300,"height":2000,"margin":22})",
       {100, 100},
       {"move", "resize"},
       false,
       {"move 100,0", "resize 344x1040"}},
  };
  for (const auto& c : cases) {
    CommandHost host;
    host.window.monitors = {make_monitor(1.0, {{0, 0}, {1920, 1040}})};
    host.window.current = c.no_monitor ? std::nullopt : std::optional<size_t>(0);
    host.window.position = c.at;
    host.window.failing = c.failing;
    // The answer depends on the monitor alone. When just the position query fails, the room is
    // still reported even though the resize was not limited by it.
    const bool monitor = !c.no_monitor && c.failing != std::vector<std::string>{"current"};
    EXPECT_EQ(host.run("fit", c.args).value(), monitor ? R"({"maxHeight":996.0})" : "null")
        << c.name;
    // The fake records a call before refusing it, so the last case still lists both the move and
    // the resize.
    EXPECT_EQ(host.window.calls, c.calls) << c.name;
  }
}

// A 300 px wide card in a 1920x1040 work area: window 344 wide, 44 taller than the card.
TEST(Fit, ACardMovedUpForAPanelGoesBackToTheUsersPlaceOnceItFitsThere) {
  CommandHost host;
  host.window.monitors = {make_monitor(1.0, {{0, 0}, {1920, 1040}})};
  host.window.current = 0;
  host.window.position = {700, 500};
  // Clears the record first, so each result holds the calls of that one fit, in order.
  const auto fit = [&](const char* args) {
    host.window.calls.clear();
    host.run("fit", args);
    return host.window.calls;
  };
  using Calls = std::vector<std::string>;
  // The window is 844 high, so its top must go up to 1040 - 844 = 196. When growing, the move
  // comes before the resize, so the bottom does not pass the work area in between.
  EXPECT_EQ(fit(R"({"width":300,"height":800,"margin":22})"),
            (Calls{"move 700,196", "resize 344x844"}));
  // The window manager's snap of that move keeps the user's place as the saved one.
  snap_to_work_area(*host.app);
  // The window stands at y 196 now, yet 500 is stored: a place the host chose to make room must
  // not replace the one the user chose.
  EXPECT_EQ(host.app->state()->prefs.px, 700);
  EXPECT_EQ(host.app->state()->prefs.py, 500);
  // Shrinking part of the way comes down as far as it fits, then all the way.
  EXPECT_EQ(fit(R"({"width":300,"height":600,"margin":22})"),
            (Calls{"resize 344x644", "move 700,396"}));
  // 500 + 540 = 1040 reaches exactly to the bottom of the work area, which counts as fitting.
  EXPECT_EQ(fit(R"({"width":300,"height":496,"margin":22})"),
            (Calls{"resize 344x540", "move 700,500"}));
  // Back home, the place is forgotten: the next fit there moves nothing.
  EXPECT_EQ(fit(R"({"width":300,"height":496,"margin":22})"), (Calls{"resize 344x540"}));
  EXPECT_EQ(host.window.position, (PhysicalPosition{700, 500}));
}

TEST(Fit, AUserMoveWhileTheCardIsGrownIsTheNewPlace) {
  CommandHost host;
  host.window.monitors = {make_monitor(1.0, {{0, 0}, {1920, 1040}})};
  host.window.current = 0;
  host.window.position = {700, 500};
  host.run("fit", R"({"width":300,"height":800,"margin":22})");
  EXPECT_EQ(host.window.position, (PhysicalPosition{700, 196}));
  // The user drags the grown card; the snap after the drag saves that place.
  host.window.position = {300, 100};
  // The window is no longer at 700,196 where the fit had put it, so the snap takes this as the
  // user's own place and drops the remembered one.
  snap_to_work_area(*host.app);
  EXPECT_EQ(host.app->state()->prefs.px, 300);
  EXPECT_EQ(host.app->state()->prefs.py, 100);
  host.window.calls.clear();
  host.run("fit", R"({"width":300,"height":496,"margin":22})");
  // No move back to 700,500, although the smaller window would fit there.
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{"resize 344x540"}));

  // Moved before any snap ran, the window is not taken back either.
  host.run("fit", R"({"width":300,"height":1000,"margin":22})");
  EXPECT_EQ(host.window.position, (PhysicalPosition{300, 0}));
  // Set without a snap, so the fit itself has to notice that the window is not where it left it.
  host.window.position = {900, 0};
  host.window.calls.clear();
  host.run("fit", R"({"width":300,"height":496,"margin":22})");
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{"resize 344x540"}));
}

// The two queries are logged separately: the failed position appears as an Err beside a size that
// was read. With no monitor to limit it, the window is simply 10 + 44 by 20 + 44.
TEST(Fit, AFailedQueryAfterTheResizeShowsAsAnError) {
  CommandHost host;
  host.window.failing = {"position", "current"};
  host.run("fit", R"({"width":10,"height":20,"margin":22})");
  EXPECT_EQ(host.log_text(),
            "fit 10x20 -> 54x64; outer Err(no position) Ok(PhysicalSize { width: 384, height: "
            "612 })\n");
}

// The text names the command, the key and the kind of JSON value found, and the page may see it,
// so it is compared in full. Width is reported before height and x before y when both are missing.
// An array has no keys, so it fails as a missing first key and not as a wrong type.
TEST(Commands, MalformedArgumentsAreRejectedWithTheDecoderText) {
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  } cases[] = {
      {"fit", R"({"height":1,"margin":22})",
       "invalid args `width` for command `fit`: command fit missing required key width"},
      {"fit", R"({"width":1})",
       "invalid args `height` for command `fit`: command fit missing required key height"},
      {"fit", R"({"width":"300","height":1,"margin":22})",
       "invalid args `width` for command `fit`: invalid type: string \"300\", expected a "
       "number"},
      {"fit", R"({"width":1,"height":null})",
       "invalid args `height` for command `fit`: invalid type: null, expected a number"},
      {"fit", "[1, 2]",
       "invalid args `width` for command `fit`: command fit missing required key width"},
      {"open_site", "{}",
       "invalid args `path` for command `open_site`: command open_site missing required key "
       "path"},
      {"open_site", R"({"path":["/"]})",
       "invalid args `path` for command `open_site`: invalid type: sequence, expected a "
       "string"},
      {"open_site", R"({"path":{}})",
       "invalid args `path` for command `open_site`: invalid type: map, expected a string"},
      {"open_site", R"({"path":1.5})",
       "invalid args `path` for command `open_site`: invalid type: floating point `1.5`, "
       "expected a string"},
      {"set_pulse", R"({"x":224})",
       "invalid args `y` for command `set_pulse`: command set_pulse missing required key y"},
      {"set_pulse", R"({"y":62})",
       "invalid args `x` for command `set_pulse`: command set_pulse missing required key x"},
      {"set_pulse", R"({"x":"224","y":62})",
       "invalid args `x` for command `set_pulse`: invalid type: string \"224\", expected a "
       "number"},
      {"set_pulse", "[224, 62]",
       "invalid args `x` for command `set_pulse`: command set_pulse missing required key x"},
      {"set_os", R"({"openAtLogin":"true"})",
       "invalid args `openAtLogin` for command `set_os`: invalid type: string \"true\", "
       "expected a boolean"},
  };
  for (const auto& c : cases) {
    // A new host for each case, so the empty call lists below speak for that one rejection.
    CommandHost host;
    auto answer = host.run(c.name, c.args);
    ASSERT_FALSE(answer.ok()) << c.name << " " << c.args;
    EXPECT_EQ(answer.error(), c.error);
    EXPECT_TRUE(host.window.calls.empty());
    EXPECT_TRUE(host.url_opener.opened.empty());
  }
}

// The name is not trimmed or case-folded, so `fit` with a trailing space is unknown, and so is the
// empty name. The error repeats the name exactly as given.
TEST(Commands, NamesAreExactAndCaseSensitive) {
  for (const char* name : {"Get_os", "GET_OS", "get-os", "getOs", "open-site", "fit ", "", "x"}) {
    CommandHost host;
    auto answer = host.run(name);
    ASSERT_FALSE(answer.ok()) << name;
    EXPECT_EQ(answer.error(), "command " + std::string(name) + " not found");
    EXPECT_TRUE(host.window.calls.empty());
  }
}

// A second ready on a visible window shows it again; the calls are not merged. In the last loop
// each window call is refused and the answer is null all the same.
TEST(Commands, ReadyDragAndHideActOnTheWindowAndIgnoreFailures) {
  CommandHost host;
  EXPECT_EQ(host.run("ready").value(), "null");
  EXPECT_EQ(host.run("ready").value(), "null");
  EXPECT_TRUE(host.window.visible);
  EXPECT_FALSE(host.window.focused);  // ready never takes the focus
  EXPECT_EQ(host.run("drag").value(), "null");
  EXPECT_EQ(host.run("hide").value(), "null");
  EXPECT_FALSE(host.window.visible);
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{"show", "show", "drag", "hide"}));

  host.window.failing = {"show", "drag", "hide"};
  for (const char* name : {"ready", "drag", "hide"}) EXPECT_EQ(host.run(name).value(), "null");
}

// Empty text stands for no arguments, which is enough for a command that needs none. The fit here
// answers null because this host has no current monitor to measure the room on.
TEST(Commands, ArgumentTextIsParsedAndBadTextRejected) {
  CommandHost host;
  EXPECT_EQ(
      dispatch_command_text(*host.app, "get_os", "").value(),
      R"({"alwaysOnTop":false,"openAtLogin":false,"platform":"linux","hotkey":"Ctrl+Alt+Shift+W"})");
  EXPECT_EQ(
      dispatch_command_text(*host.app, "fit", R"({"width":1,"height":2,"margin":22})").value(),
      "null");
  EXPECT_FALSE(dispatch_command_text(*host.app, "fit", "{width:1").ok());
  // Nested or sized beyond any record of the page: refused before any copy of it is made.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // One text breaks the depth limit with 100000 nested arrays, the other the size limit with a 5
  // MiB string. Both get the same message as text that is not JSON.
  for (const std::string& args : {R"({"settings":{"x":)" + deep + "}}",
                                  R"({"settings":{"x":")" + std::string(5u << 20, 'x') + "\"}}"}) {
    const auto answer = dispatch_command_text(*host.app, "save_settings", args);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "invalid arguments for command save_settings: not JSON, or nested or sized beyond "
              "what the host takes");
  }
}

// A path that fails the check is replaced by the root, not cut or escaped, and the answer stays
// null, so the opened address is the one sign of it. Query strings pass, but a fragment, a percent
// sign, a plus, a colon, a space, a backslash or a non-ASCII byte does not, nor does a path
// without a leading slash. The case with a NUL gives its length of 4, as the literal would
// otherwise end after `/a`.
TEST(OpenSite, OpensOnlyCheckedPathsAndTheRootOtherwise) {
  const std::string base = ZWC_SITE_BASE_URL;
  struct Case {
    std::string path;
    std::string opened;
  } cases[] = {
      {"/?ref=world-clock", "/?ref=world-clock"},
      {"/?ref=world-clock-tray", "/?ref=world-clock-tray"},
      {"/", "/"},
      {"/a-b_c/d.e?x=1&Y=2", "/a-b_c/d.e?x=1&Y=2"},
      {"/#top", "/"},
      {"/a b", "/"},
      {"/%2e", "/"},
      {"/a+b", "/"},
      {"/a:b", "/"},
      {"/caf\xC3\xA9", "/"},
      {"/a\\b", "/"},
      {std::string("/a\0b", 4), "/"},
      {"?ref=x", "/"},
      {"https://other.example/", "/"},
      {"", "/"},
  };
  for (const auto& c : cases) {
    CommandHost host;
    // The JSON is built from the std::string directly, which keeps the embedded NUL and needs no
    // escaping of the backslash.
    EXPECT_EQ(dispatch_command(*host.app, "open_site", json{{"path", c.path}}).value(), "null");
    EXPECT_EQ(host.url_opener.opened, std::vector<std::string>{base + c.opened}) << c.path;
  }
  // The opener refusing the address does not turn into an error for the page.
  CommandHost host;
  host.url_opener.fails = true;
  EXPECT_EQ(host.run("open_site", R"({"path":"/"})").value(), "null");
}

}  // namespace
}  // namespace zwc
