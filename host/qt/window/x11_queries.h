// What the X server itself says about the pointer and the stacking of the
// windows, where Qt only knows the events it has handled so far.
#pragma once

class QWidget;

namespace zwc::qt {

// Whether the left button is down now. Outside X11, Qt's record of it.
bool left_button_held();

// Whether the widget's window has the focus: under a window manager its
// _NET_ACTIVE_WINDOW (a global key's grab takes the focus from Qt's view of
// it for a moment), elsewhere Qt's record.
bool has_focus(const QWidget& widget);

// Whether another mapped window stands above the widget's window and
// overlaps it, `inset` device pixels in from each of its edges (the
// transparent margin around the card, which may reach under a panel).
// Under a window manager its stacking of the managed windows counts;
// without one, the X server's. False outside X11 or for a hidden widget.
bool covered_by_other_window(const QWidget& widget, int inset);

// Raises the widget's window and gives it the focus on behalf of the user
// (a global key, the tray): under a window manager as a pager asks, which
// focus-stealing prevention lets through; without one, Qt's own raise and
// focus.
void bring_forward(QWidget& widget);

}  // namespace zwc::qt
