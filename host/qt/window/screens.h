// Monitors as the core sees them: physical pixels, work area included.
#pragma once

#include "platform/geometry.h"

class QScreen;
class QWidget;

namespace zwc::qt {

// The screen in device pixels; its available geometry is the work area (the
// screen minus panels and docks).
Monitor to_monitor(const QScreen& screen);

// The screen under the centre of the window's frame.
const QScreen* screen_under(const QWidget& widget);

// The window's outer rectangle in device pixels.
PhysicalRect native_frame(const QWidget& widget);

// Puts the window's outer top-left corner at a device-pixel position.
void move_native(QWidget& widget, PhysicalPosition position);

}  // namespace zwc::qt
