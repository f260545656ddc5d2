/*
 * Drives the placement code through a fake host: the plain calculations first, then place_window
 * at start, then the snap that follows a drag. Positions are those of the whole window, whose card
 * sits inside a margin of 22 px times the scale, so at scale 1 a card flush with the left edge
 * means a window at x = -22. place_window tries the saved place, then the primary monitor's
 * default place, and otherwise leaves the window alone. After a drag, a quiet time runs out, the
 * header is pulled back into reach, near edges snap and the result is saved. Naming an operation
 * in window.failing makes it fail.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"

namespace zwc {
namespace {

using namespace std::chrono_literals;
using testing::FakeHost;
using testing::LoggedHost;
using testing::make_monitor;
using testing::read_file;
using testing::TempFolder;

// A host whose debug log is on and written into a temporary folder.
const PhysicalRect kWork1080{{0, 0}, {1920, 1040}};

// The point tested is the card's corner, the saved position plus the margin, and all four limits
// are strict. A window at x = -101 has its card at -79 and is taken; at -102 the card is at -80
// and is refused. On the far sides the corner must lie more than 80 px before the right edge and
// more than 60 px above the bottom: x = 1817 gives 1839, below 1840, while 1818 gives 1840 and is
// refused.
TEST(SavedPlace, TheCardCornerMayLieUpToTheRestoreMarginsOutside) {
  const Monitor m = make_monitor(1.0, kWork1080);  // card margin 22
  struct Case {
    PhysicalPosition saved;
    bool usable;
  } cases[] = {
      {{100, 100}, true},
      {{-22 - 79, 100}, true},   // card 79 px left of the work area
      {{-22 - 80, 100}, false},  // 80 px: the strict test refuses it
      {{100, -22 - 19}, true},   // 19 above the top
      {{100, -22 - 20}, false},  // 20 above the top
      {{1920 - 80 - 23, 100}, true},
      {{1920 - 80 - 22, 100}, false},
      {{100, 1040 - 60 - 23}, true},
      {{100, 1040 - 60 - 22}, false},
      {{INT32_MAX, INT32_MAX}, false},  // damaged values never wrap into range
      {{INT32_MIN, INT32_MIN}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saved_place_usable(c.saved, m), c.usable) << c.saved.x << "," << c.saved.y;
  }
  // At 1.5 the card margin is 33 physical pixels.
  const Monitor hi = make_monitor(1.5, kWork1080);
  // Only the margin grows with the scale, the 80 px limit does not: -112 + 33 = -79 is taken, -113
  // + 33 = -80 is refused.
  EXPECT_TRUE(saved_place_usable({-33 - 79, 100}, hi));
  EXPECT_FALSE(saved_place_usable({-33 - 80, 100}, hi));
}

// The expected x is the work area's right edge less 370 scaled pixels, which is the 384 px window
// less its 22 px margin plus the 8 px gap. The product is cut to a whole number before the
// subtraction: at 1.25, 462.5 becomes 462 and 2560 - 462 = 2098. At 1.5 the work area ends at x =
// 0, which gives -555, and its top at 40 gives 40 - 21 = 19.
TEST(DefaultPlace, TopRightOfTheWorkAreaWithTruncatedScaling) {
  struct Case {
    double scale;
    PhysicalRect work;
    PhysicalPosition expected;
  } cases[] = {
      {1.0, kWork1080, {1550, -14}},
      {1.25, {{0, 0}, {2560, 1392}}, {2098, -17}},  // -17.5 truncates to -17
      {1.5, {{-1920, 40}, {1920, 1000}}, {-555, 19}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(default_place(make_monitor(c.scale, c.work)), c.expected) << c.scale;
  }
}

TEST(PlaceWindow, FirstStartGoesToTheDefaultPlaceAndLogsItsDecision) {
  LoggedHost host;
  // The quotes and the backslash in the name must come out escaped in the log, so that the logged
  // name stays one quoted string.
  Monitor m = make_monitor(1.25, {{0, 0}, {2560, 1392}}, "DP-\"1\"\\");
  // The full size differs from the work area's 1392 rows, so the log check can tell the two apart.
  m.size = {2560, 1440};
  host.window.monitors = {m};
  host.window.primary = 0;
  // Empty Prefs hold neither coordinate, which is what a first start looks like. The log check
  // below is exact, so the order of the lines counts too: monitors, saved values, then the
  // decision.
  place_window(host.window, Prefs{}, host.app->log());
  EXPECT_EQ(host.window.position, (PhysicalPosition{2098, -17}));
  EXPECT_EQ(host.log_text(),
            "monitor Some(\"DP-\\\"1\\\"\\\\\") sf=1.25 pos=PhysicalPosition { x: 0, y: 0 } "
            "size=PhysicalSize { width: 2560, height: 1440 } work=PhysicalRect { position: "
            "PhysicalPosition { x: 0, y: 0 }, size: PhysicalSize { width: 2560, height: 1392 } "
            "}\n"
            "\tprefs px=None py=None\n"
            "default place 2098,-17\n");
}

// The saved place is usable on the second monitor only. Its card corner is at -1178,-128, far
// outside the primary's limits, so a search that stopped at the primary monitor would fall back to
// the default place.
TEST(PlaceWindow, RestoresASavedPlaceOnAnyMonitorIncludingNegativeOnes) {
  LoggedHost host;
  host.window.monitors = {make_monitor(1.0, kWork1080),
                          make_monitor(1.0, {{-1280, -200}, {1280, 1024}}, "HDMI-1")};
  host.window.primary = 0;
  place_window(host.window, Prefs{-1200, -150, false}, host.app->log());
  EXPECT_EQ(host.window.position, (PhysicalPosition{-1200, -150}));
  EXPECT_NE(host.log_text().find("\tprefs px=Some(-1200) py=Some(-150)\n"), std::string::npos);
  EXPECT_EQ(host.log_text().find("default place"), std::string::npos);
}

// Half a saved place counts as none, and a failing monitor list still leaves the primary monitor
// to compute a default from. Without a primary monitor, or when the move itself is refused, the
// window stays where it was.
TEST(PlaceWindow, FallsBackWhenThePlaceOrTheMonitorsCannotBeUsed) {
  struct Case {
    const char* name;
    Prefs prefs;
    std::vector<std::string> failing;
    std::optional<PhysicalPosition> expected;  // nothing: the window stays
  } cases[] = {
      {"monitor gone", {3000, 100, false}, {}, PhysicalPosition{1550, -14}},
      {"only px", {100, std::nullopt, false}, {}, PhysicalPosition{1550, -14}},
      {"monitor list fails", {100, 100, false}, {"monitors"}, PhysicalPosition{1550, -14}},
      {"no primary either", {3000, 100, false}, {"primary"}, std::nullopt},
      {"move refused", {100, 100, false}, {"move"}, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.window.monitors = {make_monitor(1.0, kWork1080)};
    host.window.primary = 0;
    // A place that no case computes, so an untouched window can be told from a moved one.
    host.window.position = {7, 7};
    host.window.failing = c.failing;
    place_window(host.window, c.prefs, host.app->log());
    EXPECT_EQ(host.window.position, c.expected.value_or(PhysicalPosition{7, 7})) << c.name;
  }
}

// Both positions are window positions with the margin included, so a card edge has to be worked
// out from them: left is x + margin, right is x + width - margin.
struct SnapCase {
  const char* name;
  double scale;
  PhysicalRect work;
  PhysicalSize size;
  PhysicalPosition from;
  PhysicalPosition to;
};

// An edge snaps when it lies less than 18 scaled pixels from the work area's edge, on either side
// of it, and then rests 8 scaled pixels inside. At scale 1 a window at -5 has its card at 17 and
// goes to 8 - 22 = -14, while one at -4 has its card at 18 and stays. For the bottom, 465 + 612 -
// 22 = 1055 is 15 px past 1040, so the window moves to 442, where the card ends at 1032. Each axis
// is decided on its own.
TEST(Snap, PullsNearCardEdgesToTheGapAndKeepsOthers) {
  const SnapCase cases[] = {
      // Window at -10 with its 22 px margin: the card edge, 12 px into the
      // work area, moves to the 8 px gap.
      {"left edge", 1.0, kWork1080, {384, 612}, {-10, 300}, {-14, 300}},
      {"dragged to 10 px from the left", 1.0, kWork1080, {384, 612}, {-12, 300}, {-14, 300}},
      {"card 15 px past the bottom", 1.0, kWork1080, {384, 612}, {300, 465}, {300, 442}},
      {"right edge", 1.0, kWork1080, {384, 612}, {1550, 300}, {1550, 300}},
      {"right edge, 10 px off", 1.0, kWork1080, {384, 612}, {1548, 300}, {1550, 300}},
      {"top edge", 1.0, kWork1080, {384, 612}, {300, -30}, {300, -14}},
      {"18 px from every edge", 1.0, kWork1080, {384, 612}, {-4, -4}, {-4, -4}},
      {"17 px snaps", 1.0, kWork1080, {384, 612}, {-5, 300}, {-14, 300}},
      {"narrow area: left wins", 1.0, {{0, 0}, {340, 1040}}, {384, 612}, {-20, 300}, {-14, 300}},
      // The default place at 1.25 is one pixel off the snapped place.
      {"1.25 default place", 1.25, {{0, 0}, {2560, 1392}}, {480, 701}, {2098, -17}, {2097, -17}},
      // At 1.5: margin 33, threshold 27, gap 12.
      {"1.5 left", 1.5, kWork1080, {576, 918}, {-10, 300}, {-21, 300}},
      {"1.5 just outside threshold", 1.5, kWork1080, {576, 918}, {-6, 300}, {-6, 300}},
      {"1.5 bottom", 1.5, kWork1080, {576, 918}, {300, 160}, {300, 143}},
      {"offset work area", 1.0, {{-1280, 30}, {1280, 994}}, {384, 612}, {-1300, 20}, {-1294, 16}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snapped_position(c.from, c.size, make_monitor(c.scale, c.work)), c.to) << c.name;
  }
}

// Only the header, the card's top 64 scaled pixels, has to be inside; the body may hang below the
// screen. From y = 1000 the window goes to 954, because 954 + 22 + 64 = 1040. Sideways the whole
// card width counts: 1558 + 384 - 22 = 1920. A header that several work areas cover together stays
// where it is.
TEST(Reachable, PullsTheHeaderBackInsideTheWorkAreas) {
  const PhysicalRect left{{0, 0}, {1920, 1080}};
  const PhysicalRect right{{1920, 0}, {1280, 720}};
  const struct {
    const char* name;
    double scale;
    std::vector<PhysicalRect> work;
    PhysicalPosition from;
    PhysicalPosition to;
  } cases[] = {
      {"inside", 1.0, {kWork1080}, {700, 300}, {700, 300}},
      // Dropped with only a corner showing: the card's right edge comes to the screen's.
      {"mostly off the right", 1.0, {kWork1080}, {1805, 800}, {1558, 800}},
      {"header above the top", 1.0, {kWork1080}, {300, -100}, {300, -22}},
      {"header below the bottom", 1.0, {kWork1080}, {300, 1000}, {300, 954}},
      {"body below the bottom is fine", 1.0, {kWork1080}, {300, 950}, {300, 950}},
      {"off the left", 1.0, {kWork1080}, {-200, 300}, {-22, 300}},
      {"across two monitors that hold it", 1.0, {left, right}, {1700, 300}, {1700, 300}},
      // The right monitor ends at 720: the header goes to the monitor it overlaps most.
      {"partly below a shorter monitor's bottom", 1.0, {left, right}, {1700, 900}, {1558, 900}},
      {"mostly on the shorter monitor", 1.0, {left, right}, {2000, 690}, {2000, 634}},
      {"far from every monitor goes to the nearest", 1.0, {left, right}, {5000, 5000}, {2838, 634}},
      // At 2: margin 44, header 128.
      {"scale 2 bottom", 2.0, {{{0, 0}, {3840, 2160}}}, {600, 2100}, {600, 1988}},
  };
  for (const auto& c : cases) {
    std::vector<Monitor> monitors;
    for (const auto& w : c.work) monitors.push_back(make_monitor(c.scale, w));
    // The window grows with the scale as the margin and header do, 768 x 1224 at scale 2, so that
    // the expected places scale along.
    const PhysicalSize size{static_cast<uint32_t>(384 * c.scale),
                            static_cast<uint32_t>(612 * c.scale)};
    EXPECT_EQ(reachable_position(c.from, size, monitors[0], monitors), c.to) << c.name;
  }
}

// Snaps a window at `from` on the 1080 screen with the given operations
// failing; the window's place and the saved record after.
std::pair<PhysicalPosition, Prefs> snap_from(PhysicalPosition from,
                                             std::vector<std::string> failing = {}) {
  // The host and its folder end with this call, so the position and the record are handed back by
  // value.
  FakeHost host;
  TempFolder config;
  AppState& state = host.give_state(config.path());
  host.window.monitors = {make_monitor(1.0, kWork1080)};
  host.window.current = 0;
  host.window.position = from;
  host.window.failing = std::move(failing);
  // Called directly instead of through a move event, so no quiet time has to pass.
  snap_to_work_area(*host.app);
  return {host.window.position, state.prefs};
}

// The two corrections run in this order: the reach rule takes x from 1805 to 1558, which puts the
// card's right edge on the screen's, and the snap then sees a distance of 0 and moves on to 1550.
// The y stays at 800, since the card's bottom is 350 px past the edge, too far to snap.
TEST(Snap, PullsACardDroppedMostlyOffScreenBackAndSavesThePlace) {
  // Pulled in to the screen's edge, then snapped 8 px inside it.
  EXPECT_EQ(snap_from({1805, 800}),
            std::make_pair(PhysicalPosition{1550, 800}, Prefs{1550, 800, false}));
}

TEST(Snap, MovesLogsAndSavesEvenWhenNothingMoves) {
  LoggedHost host;
  TempFolder config;
  // The old record differs in both coordinates and has always_on_top set: the snap must replace
  // the place and keep the flag.
  AppState& state = host.give_state(config.path(), {1, 1, true});
  host.window.monitors = {make_monitor(1.0, kWork1080)};
  host.window.current = 0;
  host.window.position = {-10, 300};
  snap_to_work_area(*host.app);
  EXPECT_EQ(host.window.position, (PhysicalPosition{-14, 300}));
  EXPECT_EQ(state.prefs, (Prefs{-14, 300, true}));
  EXPECT_EQ(read_file(config.path() / "window.json"),
            "{\n  \"px\": -14,\n  \"py\": 300,\n  \"always_on_top\": true\n}");
  EXPECT_EQ(host.log_text(),
            "snap PhysicalPosition { x: -10, y: 300 } -> -14,300 (work PhysicalRect { position: "
            "PhysicalPosition { x: 0, y: 0 }, size: PhysicalSize { width: 1920, height: 1040 } "
            "})\n");

  // The move calls are cleared so that the second pass shows by itself that a window already in
  // place is not moved again. Moving it anyway would raise another move event, and with it another
  // snap.
  host.window.calls.clear();
  snap_to_work_area(*host.app);  // the snap's own move settles again
  EXPECT_TRUE(host.window.calls.empty());
  EXPECT_EQ(state.prefs, (Prefs{-14, 300, true}));
}

// The record takes the computed place, not the one the window still has: x is saved as -14
// although the window remains at -10.
TEST(Snap, AFailedMoveStillSavesTheComputedPlace) {
  EXPECT_EQ(snap_from({-10, 300}, {"move"}).second, (Prefs{-14, 300, false}));
}

// Each of the three queries fails in turn, and in the last case the query works but reports no
// monitor. A missing answer must end the snap before it moves, saves or logs.
TEST(Snap, DoesNothingWithoutPositionSizeOrMonitor) {
  for (const char* failing : {"position", "size", "current", "none"}) {
    LoggedHost host;
    TempFolder config;
    AppState& state = host.give_state(config.path());
    host.window.monitors = {make_monitor(1.0, kWork1080)};
    // The word none stands for no operation, so its entry in the failing list stops nothing; the
    // empty monitor is what that case tests.
    host.window.current = std::string(failing) == "none" ? std::nullopt : std::optional<size_t>(0);
    host.window.failing = {failing};
    // A place that would snap to -14 if the missing answer were passed over, so a wrong move would
    // show.
    host.window.position = {-10, 300};
    snap_to_work_area(*host.app);
    EXPECT_TRUE(host.window.calls.empty()) << failing;
    EXPECT_EQ(state.prefs, Prefs{}) << failing;
    EXPECT_FALSE(std::filesystem::exists(config.path() / "window.json")) << failing;
    EXPECT_EQ(host.log_text(), "") << failing;
  }
}

// Each move starts the quiet time afresh. The moves come 100 ms apart, too close together for it
// to run out, so the drag is never disturbed by a snap.
TEST(MoveHandling, ABurstOfMovesEndsInExactlyOneSnapAfterTheQuietTime) {
  LoggedHost host;
  TempFolder config;
  AppState& state = host.give_state(config.path());
  host.window.monitors = {make_monitor(1.0, kWork1080)};
  host.window.current = 0;
  for (int i = 0; i < 20; ++i) {
    // The window is at -29 when the burst ends. Its card is then 7 px past the left edge, still
    // near enough to snap to -14.
    host.window.position = {-10 - i, 300};
    on_window_event(*host.app, WindowEventKind::kMoved);
    host.loop.advance(100ms);
  }
  EXPECT_EQ(host.log_text(), "");  // never during the drag
  // The loop above already let 100 ms pass after the last move, so this reaches 349 ms of quiet,
  // and the next step 350.
  host.loop.advance(249ms);
  EXPECT_EQ(host.log_text(), "");
  host.loop.advance(1ms);
  // Long enough for a second snap to show, should the first one set off another.
  host.loop.advance(5s);
  const std::string log = host.log_text();
  // The log must begin with the snap and must not hold the word again after it.
  EXPECT_EQ(log.find("snap"), 0u);
  EXPECT_EQ(log.find("snap", 1), std::string::npos);
  EXPECT_EQ(state.prefs, (Prefs{-14, 300, false}));
}

TEST(MoveHandling, OtherWindowEventsAreIgnored) {
  FakeHost host;
  TempFolder config;
  AppState& state = host.give_state(config.path());
  for (auto kind :
       {WindowEventKind::kResized, WindowEventKind::kCloseRequested, WindowEventKind::kFocusChanged,
        WindowEventKind::kScaleFactorChanged, WindowEventKind::kDestroyed,
        WindowEventKind::kFileDrop, WindowEventKind::kThemeChanged}) {
    on_window_event(*host.app, kind);
  }
  host.loop.advance(1s);
  // A quiet time started by mistake would have run out within the second and been counted here.
  EXPECT_EQ(host.loop.timers_fired(), 0);
  EXPECT_EQ(state.prefs, Prefs{});
}

}  // namespace
}  // namespace zwc
