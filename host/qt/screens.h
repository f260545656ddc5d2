// Monitors as the core sees them: physical pixels, work area included.
#pragma once

#include <QPoint>
#include <QSize>

#include "platform/geometry.h"

class QScreen;

namespace zwc::qt {

// physical = logical x the screen's device pixel ratio; availableGeometry is
// the work area (the screen minus panels and docks).
Monitor to_monitor(const QScreen& screen);

// Logical pixels to physical ones and back, with a scale factor.
PhysicalPosition to_physical(QPoint logical, double scale);
PhysicalSize to_physical(QSize logical, double scale);
QPoint to_logical(PhysicalPosition physical, double scale);

}  // namespace zwc::qt
