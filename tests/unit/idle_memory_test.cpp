// The start's pages are given back once after the card first shows,
// whichever way it was shown, and once more after the first minute that the
// card draws while it is shown; after each later one, the engine's code.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/app.h"
#include "core/commands.h"
#include "core/window_show.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using namespace std::chrono_literals;
using testing::FakeHost;
using testing::LoggedHost;

void run(App& app, const char* name) { ASSERT_TRUE(dispatch_command_text(app, name, "{}").ok()); }

TEST(IdleMemory, TheStartsMemoryGoesOnceAfterTheFirstShow) {
  LoggedHost host;
  host.loop.advance(60s);
  EXPECT_EQ(host.resident_memory.releases, 0) << "nothing goes before the card has shown";
  run(*host.app, "ready");
  host.loop.advance(kMemoryAfterStart - 1ms);
  EXPECT_EQ(host.resident_memory.releases, 0);
  host.loop.advance(1ms);
  EXPECT_EQ(host.resident_memory.releases, 1);
  // Later shows (a fit, a second launch, the tray) start no new wait.
  run(*host.app, "ready");
  show_window(*host.app);
  host.loop.advance(kMemoryAfterStart * 4);
  EXPECT_EQ(host.resident_memory.releases, 1);
  EXPECT_NE(host.log_text().find("memory: the start is over, read-only pages given back: 96 MiB"),
            std::string::npos)
      << host.log_text();
}

TEST(IdleMemory, TheShowFallbackCountsAsTheFirstShow) {
  FakeHost host;
  host.app->show_fallback().start(2500ms);
  host.loop.advance(2500ms + kMemoryAfterStart);
  EXPECT_EQ(host.resident_memory.releases, 1);
}

TEST(IdleMemory, EachMinuteDrawnWhileShownGivesBackWhatItsFrameBroughtBack) {
  LoggedHost host;
  host.minute_clock.fire();
  host.loop.advance(kMemoryAfterMinute);
  EXPECT_EQ(host.resident_memory.releases, 0)
      << "a minute before the first show counts for nothing";
  run(*host.app, "ready");
  host.loop.advance(kMemoryAfterStart);
  ASSERT_EQ(host.resident_memory.releases, 1);
  // Hidden at the minute: what a hidden card still runs would come back.
  host.window.visible = false;
  host.minute_clock.fire();
  host.loop.advance(kMemoryAfterMinute);
  EXPECT_EQ(host.resident_memory.releases, 1);
  host.window.visible = true;
  host.minute_clock.fire();
  host.loop.advance(kMemoryAfterMinute - 1ms);
  EXPECT_EQ(host.resident_memory.releases, 1) << "the minute's frame is still being drawn";
  host.loop.advance(1ms);
  EXPECT_EQ(host.resident_memory.releases, 2);
  EXPECT_NE(host.log_text().find("memory: the first minute is drawn, read-only pages given back"),
            std::string::npos)
      << host.log_text();
  // Later minutes give back the engine's code that their frame brought back, and only that.
  for (int minute = 0; minute < 3; ++minute) {
    host.minute_clock.fire();
    host.loop.advance(kMemoryAfterMinute);
  }
  EXPECT_EQ(host.resident_memory.releases, 2);
  EXPECT_EQ(host.resident_memory.engine_releases, 3);
  EXPECT_NE(host.log_text().find(
                "memory: the minute is drawn, the engine's, read-only pages given back: 150 MiB"),
            std::string::npos)
      << host.log_text();
  // Not while hidden: what a hidden card still runs would come back.
  host.window.visible = false;
  host.minute_clock.fire();
  host.loop.advance(1min);
  EXPECT_EQ(host.resident_memory.engine_releases, 3);
}

// Hidden by the page's own button, by the hotkey or the tray (the toggle):
// nothing more goes back, since what a hidden widget still runs would only
// come back at its next minute.
TEST(IdleMemory, HidingGivesNothingMoreBack) {
  FakeHost host;
  run(*host.app, "ready");
  host.loop.advance(kMemoryAfterStart);
  ASSERT_EQ(host.resident_memory.releases, 1);
  run(*host.app, "hide");
  host.loop.advance(10min);
  host.window.visible = false;
  toggle_window(*host.app);
  host.window.visible = true;
  toggle_window(*host.app);
  host.loop.advance(10min);
  EXPECT_EQ(host.resident_memory.releases, 1);
}

// Hidden before the start's wait is over and shown again: the start's
// pages still go.
TEST(IdleMemory, AQuickHideAndShowKeepsTheStartsRelease) {
  FakeHost host;
  run(*host.app, "ready");
  host.loop.advance(1s);
  run(*host.app, "hide");
  host.loop.advance(1s);
  show_window(*host.app);
  host.loop.advance(kMemoryAfterStart);
  EXPECT_EQ(host.resident_memory.releases, 1);
}

}  // namespace
}  // namespace zwc
