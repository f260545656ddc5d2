// The wall clock's minute reaches the page as the "minute" event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using testing::FakeHost;
using testing::LoggedHost;
using Calls = std::vector<std::string>;

TEST(MinuteEvent, EachMinuteReachesThePageHiddenOrNot) {
  FakeHost host;
  ASSERT_TRUE(host.minute_clock.handler) << "the app listens from the start";
  host.minute_clock.fire();
  host.window.visible = true;
  host.minute_clock.fire();
  EXPECT_EQ(host.window.calls, (Calls{"emit minute {}", "emit minute {}"}));
}

TEST(MinuteEvent, NoWindowNoEvent) {
  FakeHost host;
  host.shell.window = nullptr;
  host.minute_clock.fire();
  EXPECT_TRUE(host.window.calls.empty());
}

// A channel that is gone is noted in the log, and the next minute tries
// again.
TEST(MinuteEvent, FailedEmitIsLoggedAndRetriedNextMinute) {
  LoggedHost host;
  host.window.failing = {"emit"};
  host.minute_clock.fire();
  EXPECT_NE(host.log_text().find("minute: emit refused"), std::string::npos) << host.log_text();
  host.window.failing.clear();
  host.minute_clock.fire();
  EXPECT_EQ(host.window.calls, (Calls{"emit minute {}", "emit minute {}"}));
}

}  // namespace
}  // namespace zwc
