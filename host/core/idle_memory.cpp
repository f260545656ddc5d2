#include "core/idle_memory.h"

#include <string>

namespace zwc {

IdleMemory::IdleMemory(EventLoop& loop, ResidentMemory& memory, const DebugLog& log)
    : memory_(memory), log_(log) {
  after_start_ = loop.create_timer([this] { log_release("the start is over", memory_.release()); });
  after_minute_ = loop.create_timer([this] { after_minute(); });
}

void IdleMemory::on_shown() {
  if (shown_once_) return;
  shown_once_ = true;
  after_start_->start(kMemoryAfterStart);
}

// Not while the widget is hidden: everything it still runs then (the
// minute's tray summary, the engine's own chores) would come back as minor
// faults at the next minute, and showing the card again would pay for its
// drawing code, for pages that the kernel can reclaim under pressure anyway,
// since nothing touches them.
void IdleMemory::on_minute(bool visible) {
  if (!shown_once_ || !visible) return;
  after_minute_->start(kMemoryAfterMinute);
}

// Each minute's frame maps the engine's code back, and the next one pays
// some 5 ms of CPU to map it again: a small price for the 30 MiB it holds
// only while it draws instead of all day. The other libraries' pages, a
// quarter as many, would cost as much again; they stay once the first
// minute has given back what ran only once.
void IdleMemory::after_minute() {
  if (!minute_released_) {
    minute_released_ = true;
    log_release("the first minute is drawn", memory_.release());
    return;
  }
  log_release("the minute is drawn, the engine's", memory_.release_engine());
}

void IdleMemory::log_release(const char* what, std::size_t bytes) {
  log_.write(std::string("memory: ") + what +
             ", read-only pages given back: " + std::to_string(bytes >> 20) + " MiB of mappings");
}

}  // namespace zwc
