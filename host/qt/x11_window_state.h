// Window-manager hints Qt has no flag for.
#pragma once

class QWidget;

namespace zwc::qt {

// Asks the window manager to keep the window out of the taskbar and the
// pager. Takes effect when the window is next mapped; a no-op outside X11.
void keep_out_of_taskbar(QWidget* window);

}  // namespace zwc::qt
