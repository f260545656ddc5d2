// Window-manager hints Qt has no flag for, or would only apply by recreating
// the native window.
#pragma once

class QWidget;

namespace zwc::qt {

// For an unmapped window: keeps it out of the taskbar and the pager, and
// above other windows when `on_top`. Takes effect when the window is next
// mapped (Qt merges its own states into the property then). No-op outside X11.
void prepare_window_states(QWidget* window, bool on_top);

// For a mapped window: asks the window manager to add or remove the
// keep-above state. No-op outside X11.
void request_keep_above(QWidget* window, bool on_top);

}  // namespace zwc::qt
