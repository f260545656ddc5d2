// The wall clock's minute, kept by the host for the page.
//
// The page's own timers run on the monotonic clock: it stops while the
// machine sleeps and ignores changes to the system clock, so a timer aimed at
// the next minute lands on the wrong one after either, and the page would need
// a frequent safety-net refresh to notice. Every such wake of the web engine
// costs a few milliseconds of CPU, far more than the redraw itself. The host
// watches the wall clock instead and tells the page when the minute turns.
#pragma once

#include <functional>

namespace zwc {

class MinuteClock {
 public:
  virtual ~MinuteClock() = default;
  // `on_minute` runs on the event loop just after every minute boundary of
  // the wall clock, and at once when the wall clock is set (either way) or
  // the machine resumes past a boundary. A later call replaces it.
  virtual void set_handler(std::function<void()> on_minute) = 0;
};

}  // namespace zwc
