// When the host gives back the pages of its start: once the card has been
// shown and drawn, the start's code is behind it.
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

class IdleMemory {
 public:
  IdleMemory(EventLoop& loop, ResidentMemory& memory, const DebugLog& log);

  // The window was shown; the first show starts the wait.
  void on_shown();

 private:
  void release();

  ResidentMemory& memory_;
  const DebugLog& log_;
  std::unique_ptr<Timer> after_start_;
  bool shown_once_ = false;
};

}  // namespace zwc
