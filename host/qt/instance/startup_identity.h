// Startup notification on X11: the identity a launcher gives a launch
// (DESKTOP_STARTUP_ID, or an XDG activation token under XWayland) lets the
// window manager tell a window the user asked for from one that steals the
// focus, and tells the launcher when to stop its busy cursor.
#pragma once

#include <QWindow>
#include <string>

namespace zwc::qt {

// Marks the window as the answer to the launch, before it is shown.
void set_startup_id(QWindow* window, const std::string& id);

// After the window was shown: asks for the focus with the launch's time and
// ends the launch's startup notification.
void finish_startup(QWindow* window, const std::string& id);

}  // namespace zwc::qt
