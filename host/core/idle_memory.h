// When the host gives back the pages of code it is not running:
// - once the card has been shown and drawn, the start's code is behind it;
// - after the first minute's frame that the card draws while shown, all of
//   them once more, since the engine runs code once in between (its tasks
//   after the start, a minute's first frame) that the minutes after do not
//   run again;
// - after every later minute drawn while shown, the engine's library: its
//   frame brings back some 30 MiB of the engine's code that then sits idle
//   for the rest of the minute.
#pragma once

#include <chrono>
#include <memory>

#include "core/debug_log.h"
#include "platform/event_loop.h"
#include "platform/resident_memory.h"

namespace zwc {

// Long enough for the first frames, the fonts and the first save after
// the card shows; the start's pages are all behind it by then.
inline constexpr std::chrono::milliseconds kMemoryAfterStart{5000};
// The minute's frame is drawn within a second of the minute.
inline constexpr std::chrono::milliseconds kMemoryAfterMinute{5000};

class IdleMemory {
 public:
  IdleMemory(EventLoop& loop, ResidentMemory& memory, const DebugLog& log);

  // The window was shown; the first show starts the wait.
  void on_shown();
  // A minute turned; `visible` whether the card is on the screen.
  void on_minute(bool visible);

 private:
  void after_minute();
  void log_release(const char* what, std::size_t bytes);

  ResidentMemory& memory_;
  const DebugLog& log_;
  std::unique_ptr<Timer> after_start_;
  std::unique_ptr<Timer> after_minute_;
  bool shown_once_ = false;
  bool minute_released_ = false;
};

}  // namespace zwc
