#include "core/idle_memory.h"

#include <string>

namespace zwc {

IdleMemory::IdleMemory(EventLoop& loop, ResidentMemory& memory, const DebugLog& log)
    : memory_(memory), log_(log) {
  after_start_ = loop.create_timer([this] { release("the start is over"); });
  after_minute_ = loop.create_timer([this] { release("the first minute is drawn"); });
}

void IdleMemory::on_shown() {
  if (shown_once_) return;
  shown_once_ = true;
  after_start_->start(kMemoryAfterStart);
}

void IdleMemory::on_minute(bool visible) {
  if (!shown_once_ || minute_seen_ || !visible) return;
  minute_seen_ = true;
  after_minute_->start(kMemoryAfterMinute);
}

// Not again while the widget is hidden: everything it still runs then (the
// minute's tray summary, the engine's own chores) would come back as minor
// faults, some 30 ms of CPU at the next minute, and showing the card again
// would pay for its drawing code, for pages that the kernel can reclaim
// under pressure anyway, since nothing touches them.
void IdleMemory::release(const char* what) {
  const std::size_t bytes = memory_.release();
  log_.write(std::string("memory: ") + what +
             ", read-only pages given back: " + std::to_string(bytes >> 20) + " MiB of mappings");
}

}  // namespace zwc
