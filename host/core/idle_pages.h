// When the host gives back the pages it no longer runs: the start's code
// once the card has been shown and drawn, and the drawing code once the
// widget has stayed hidden for a while.
#pragma once

#include <chrono>
#include <memory>

#include "core/debug_log.h"
#include "platform/event_loop.h"
#include "platform/resident_pages.h"

namespace zwc {

// Long enough for the first frames, the fonts and the first save after
// the card shows; the start's pages are all behind it by then.
inline constexpr std::chrono::milliseconds kPagesAfterStart{5000};
// The engine tidies up in the seconds after the page is hidden (garbage
// collection, dropped tiles); the pages go after that.
inline constexpr std::chrono::milliseconds kPagesAfterHidden{20000};

class IdlePages {
 public:
  IdlePages(EventLoop& loop, ResidentPages& pages, const DebugLog& log);

  // The window was shown: the first show starts the wait for the start's
  // pages; any show calls off a release that was waiting for it to stay
  // hidden.
  void on_shown();
  // The window was hidden: the pages go once it has stayed hidden.
  void on_hidden();

 private:
  void release(const char* why);

  ResidentPages& pages_;
  const DebugLog& log_;
  std::unique_ptr<Timer> after_start_;
  std::unique_ptr<Timer> after_hidden_;
  bool shown_once_ = false;
};

}  // namespace zwc
