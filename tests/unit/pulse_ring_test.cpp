/*
 * Checks the timing of the pulsing ring around a dot, on a simulated clock and with the drawing
 * calls recorded as text. Starting it draws the first frame at once; timers then bring the full
 * ring, its removal and the next beat, until it is told to rest. A new position while it runs
 * moves the ring without touching the beat.
 */
#include "core/pulse_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using std::chrono::milliseconds;
using testing::FakeHost;

constexpr const char* kGrown = "ring 224,62 r5.46 a0.3245 #111,207,151";
constexpr const char* kFull = "ring 224,62 r7.8 a0.11 #111,207,151";

// The frames fall at 0, 420 and 840 ms, and the next beat at 2400. Each advance stops one
// millisecond short or lands exactly on a change: 419 still shows only the first frame, and 840 +
// 1559 = 2399 is the last moment without a ring.
TEST(PulseRing, BeatsGrownFullyGrownGoneOnceEvery2400Ms) {
  FakeHost host;
  host.app->pulse().run_at({224, 62});
  host.loop.advance(milliseconds(419));
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{kGrown}));
  host.loop.advance(milliseconds(1));
  host.loop.advance(milliseconds(420));
  host.loop.advance(milliseconds(1559));
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{kGrown, kFull, "ring off"}));
  host.loop.advance(milliseconds(1));
  EXPECT_EQ(host.window.calls.back(), kGrown);
  EXPECT_EQ(host.window.calls.size(), 4u);
}

TEST(PulseRing, AMovedDotKeepsItsBeatAndARestedRingStartsAfresh) {
  FakeHost host;
  PulseRing& ring = host.app->pulse();
  ring.run_at({224, 62});
  host.loop.advance(milliseconds(500));  // fully grown
  // The current frame is redrawn at the new place at once. It began at 420 ms and ends at 840, so
  // 340 ms remain after the move at 500.
  ring.run_at({200.5, 61});
  EXPECT_EQ(host.window.calls.back(), "ring 200.5,61 r7.8 a0.11 #111,207,151");
  host.loop.advance(milliseconds(340));  // 420 ms after the frame began, not after the move
  EXPECT_EQ(host.window.calls.back(), "ring off");

  ring.rest();
  // Resting twice must do no harm, since the page may ask for it again.
  ring.rest();
  const size_t drawn = host.window.calls.size();
  host.loop.advance(milliseconds(10000));
  EXPECT_EQ(host.window.calls.size(), drawn);  // rests: no timer, no frame
  EXPECT_FALSE(ring.running());
  ring.run_at({224, 62});
  EXPECT_EQ(host.window.calls.back(), kGrown);
}

TEST(PulseRing, TheCommandRunsAndRestsItAndAWindowThatFailsChangesNothing) {
  FakeHost host;
  EXPECT_EQ(dispatch_command(*host.app, "set_pulse", nlohmann::json::parse(R"({"x":224,"y":62})"))
                .value(),
            "null");
  // Arguments without a position mean rest.
  EXPECT_EQ(dispatch_command(*host.app, "set_pulse", nlohmann::json::object()).value(), "null");
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{kGrown, "ring off"}));
  // A refused drawing must not stop the timers, so the ring can come back once the window draws
  // again.
  host.window.failing = {"ring"};
  host.app->pulse().run_at({1, 2});
  host.loop.advance(milliseconds(2400));
  EXPECT_TRUE(host.app->pulse().running());
}

}  // namespace
}  // namespace zwc
