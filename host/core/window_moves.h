// After the user stops moving the window, pull the card to a nearby
// work-area edge and remember the position.
#pragma once

#include <chrono>

#include "core/app.h"
#include "platform/window.h"

namespace zwc {

// Quiet time after the last move of a burst before the snap runs.
inline constexpr std::chrono::milliseconds kSnapDelay{350};

// The handler for every window event; acts on moves only.
void on_window_event(App& app, WindowEventKind kind);

// Counts the move and restarts the wait; the snap runs once the moves stop.
void on_window_moved(App& app);

// Snaps the main window, logs the result and saves the position, whether
// or not the window had to move.
void snap_to_work_area(App& app);

}  // namespace zwc
