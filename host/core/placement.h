// Where the window goes at start-up and after a reset, and how a settled
// move snaps the card to the work-area edges.
#pragma once

#include <chrono>
#include <vector>

#include "core/app.h"
#include "core/app_state.h"
#include "core/debug_log.h"
#include "platform/geometry.h"
#include "platform/window.h"

namespace zwc {

// Logical distances of the card's geometry.
inline constexpr double kCardMargin = 22;
inline constexpr double kSnapThreshold = 18;
inline constexpr double kSnapGap = 8;
inline constexpr double kDefaultFromRight = 370;
inline constexpr double kDefaultFromTop = -14;

// How far the saved card corner may lie beyond the work-area edges,
// physical pixels (left, top, right, bottom).
inline constexpr int32_t kRestoreLeft = 80;
inline constexpr int32_t kRestoreTop = 20;
inline constexpr int32_t kRestoreRight = 80;
inline constexpr int32_t kRestoreBottom = 60;

// The card's top edge to the lower edge of its header (title, date and
// buttons), logical pixels: the part that stays inside the work area after a
// move, as window managers keep title bars within reach.
inline constexpr double kHeaderHeight = 64;

// Whether a saved window position leaves enough of the card on the monitor.
bool saved_place_usable(PhysicalPosition saved, const Monitor& monitor);

// The default place on a monitor: top-right corner of its work area.
PhysicalPosition default_place(const Monitor& monitor);

// The position after pulling the card's edges to nearby work-area edges.
PhysicalPosition snapped_position(PhysicalPosition position, PhysicalSize size,
                                  const Monitor& monitor);

// The position nearest to `position` at which the card's header lies inside
// the work areas of `monitors` (scaled as `current`): the position itself
// when they hold it, else the header pulled into the work area it overlaps
// most, or the nearest one when it overlaps none.
PhysicalPosition reachable_position(PhysicalPosition position, PhysicalSize size,
                                    const Monitor& current, const std::vector<Monitor>& monitors);

// The window's top for a window `height` physical pixels tall whose user
// put its top at `home_top`: there when the window fits below it in the
// work area, else as near as the work area's bottom allows, and never
// pushed above the work area's top (a window whose top already lies above
// it stays).
int32_t fitted_top(int32_t home_top, int64_t height, const Monitor& monitor);

// Puts the window at the saved place when some monitor still shows it, else
// at the default place of the primary monitor; writes its log lines. The
// record is neither changed nor saved.
void place_window(Window& window, const Prefs& prefs, const DebugLog& log);

// After the user stops moving the window, pull its header back inside the
// work area, then the card to a nearby work-area edge, and remember the
// position.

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
