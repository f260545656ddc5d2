// The UI event loop: timers and posted tasks run on it, so the core needs no
// threads of its own. Time comes from here too, which lets tests fix it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zwc {

// A single-shot timer whose callback runs on the event loop.
class Timer {
 public:
  virtual ~Timer() = default;
  // Starts the timer; a running timer starts over with the new delay.
  virtual void start(std::chrono::milliseconds delay) = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // A stopped timer that calls on_timeout on the event loop when it expires.
  virtual std::unique_ptr<Timer> create_timer(std::function<void()> on_timeout) = 0;
  // Queues a task to run on the event loop; false when it cannot be queued.
  virtual bool post(std::function<void()> task) = 0;
  // Monotonic time of the event loop.
  virtual std::chrono::steady_clock::time_point now() const = 0;
};

}  // namespace zwc
