/*
 * Gives read-only pages back through two timers, one started by the first show and one by each
 * hide, both ending in release().
 */
#include "core/idle_pages.h"

#include <string>

namespace zwc {

IdlePages::IdlePages(EventLoop& loop, ResidentPages& pages, const DebugLog& log)
    : pages_(pages), log_(log) {
  after_start_ = loop.create_timer([this] { release("the start is over"); });
  after_hidden_ = loop.create_timer([this] { release("the widget stays hidden"); });
}

void IdlePages::on_shown() {
  // Stands before the early return because later shows must cancel a pending release too.
  after_hidden_->stop();
  if (shown_once_) return;
  shown_once_ = true;
  after_start_->start(kPagesAfterStart);
}

void IdlePages::on_hidden() { after_hidden_->start(kPagesAfterHidden); }

void IdlePages::release(const char* why) {
  const std::size_t bytes = pages_.release();
  // The shift rounds down to whole MiB, so less than one logs as 0.
  log_.write(std::string("memory: ") + why +
             ", read-only pages given back: " + std::to_string(bytes >> 20) + " MiB of mappings");
}

}  // namespace zwc
