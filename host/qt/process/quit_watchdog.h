// The end of the process, whatever the page does. The engine runs the page
// in the host's own process, and its teardown waits for the page's thread: a
// page script that never returns would keep a quitting widget alive, without
// window or tray icon, holding the user's storage. Once the host's own state
// is saved, a watchdog thread ends the process if the teardown has not
// finished within the grace period.
#pragma once

#include <chrono>

namespace zwc::qt {

inline constexpr std::chrono::milliseconds kQuitGrace{4000};

// Starts the watchdog (once; later calls do nothing).
void start_quit_watchdog(std::chrono::milliseconds grace = kQuitGrace);

}  // namespace zwc::qt
