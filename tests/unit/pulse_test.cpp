/*
 * Checks the pulsing dot in two parts: the calculation that finds the step a given moment falls
 * in, and the messages the window gets. The window receives a whole cycle once and repeats it by
 * itself, so the program sends something only when the dot moves or rests.
 */
#include "core/pulse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using std::chrono::milliseconds;
using testing::FakeHost;

// The fake window's record of one cycle at 224,62. The hold times add up to 420 + 420 + 1560 =
// 2400 ms.
constexpr const char* kCycle =
    "pulse 224,62 #111,207,151 r5.46 a0.3245 420ms, r7.8 a0.11 420ms, r0 a0 1560ms";

// A step's first millisecond belongs to it, so 420 is already step 1 with its full time left.
// Later times wrap: 2400500 is 500 into a cycle, and step 1 ends at 840, which leaves 340. A time
// before the start wraps backwards, -1 to 2399.
TEST(Pulse, TheCycleIsGrownFullyGrownGoneOnceEvery2400Ms) {
  const std::vector<PulseStep> steps = pulse_cycle({0, 0}).steps;
  const struct {
    int elapsed_ms;
    PulsePlace place;
  } cases[] = {
      {0, {0, milliseconds(420)}},    {419, {0, milliseconds(1)}},
      {420, {1, milliseconds(420)}},  {839, {1, milliseconds(1)}},
      {840, {2, milliseconds(1560)}}, {2399, {2, milliseconds(1)}},
      {2400, {0, milliseconds(420)}}, {2400 * 1000 + 500, {1, milliseconds(340)}},
      {-1, {2, milliseconds(1)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_in_cycle(steps, milliseconds(c.elapsed_ms)), c.place) << c.elapsed_ms;
  }
  // Steps that hold for no time are passed over; nothing to hold stays put.
  EXPECT_EQ(place_in_cycle({{1, 1, 0}, {2, 1, 100}}, milliseconds(50)),
            (PulsePlace{1, milliseconds(50)}));
  // With a total hold time of zero there is no cycle length to wrap by, so the answer is the
  // default place.
  EXPECT_EQ(place_in_cycle({{1, 1, 0}}, milliseconds(50)), PulsePlace{});
  EXPECT_EQ(place_in_cycle({}, milliseconds(50)), PulsePlace{});
}

// A new position sends the full cycle again, while a second rest sends nothing.
TEST(Pulse, TheWindowGetsTheCycleWhereTheDotIsAndAStopWhenItRests) {
  FakeHost host;
  Pulse& pulse = host.app->pulse();
  pulse.run_at({224, 62});
  pulse.run_at({200.5, 61});
  pulse.rest();
  pulse.rest();
  EXPECT_EQ(
      host.window.calls,
      (std::vector<std::string>{
          kCycle, "pulse 200.5,61 #111,207,151 r5.46 a0.3245 420ms, r7.8 a0.11 420ms, r0 a0 1560ms",
          "pulse off"}));
  EXPECT_FALSE(pulse.running());
  // The window keeps the time: the event loop has nothing to run.
  host.loop.advance(milliseconds(10000));
  // Ten seconds cover more than four cycles, so a repeat sent by the program would have been
  // recorded.
  EXPECT_EQ(host.window.calls.size(), 3u);
}

TEST(Pulse, TheCommandRunsAndRestsItAndAWindowThatFailsChangesNothing) {
  FakeHost host;
  EXPECT_EQ(dispatch_command(*host.app, "set_pulse", nlohmann::json::parse(R"({"x":224,"y":62})"))
                .value(),
            "null");
  // Arguments without a position mean rest.
  EXPECT_EQ(dispatch_command(*host.app, "set_pulse", nlohmann::json::object()).value(), "null");
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{kCycle, "pulse off"}));
  // The state follows the request, not the window's answer, so the pulse counts as running
  // although the window refused it.
  host.window.failing = {"pulse"};
  host.app->pulse().run_at({1, 2});
  EXPECT_TRUE(host.app->pulse().running());
}

}  // namespace
}  // namespace zwc
