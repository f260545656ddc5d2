#include "qt/process/quit_watchdog.h"

#include <unistd.h>

#include <atomic>
#include <thread>

namespace zwc::qt {

void start_quit_watchdog(std::chrono::milliseconds grace) {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  std::thread([grace] {
    std::this_thread::sleep_for(grace);
    static const char message[] = "teardown did not finish in time; the widget ends now\n";
    [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
    // No destructors, no atexit handlers: they are what hangs.
    ::_exit(0);
  }).detach();
}

}  // namespace zwc::qt
