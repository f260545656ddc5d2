/*
 * Converts screen geometry between Qt's logical pixels and physical ones. Everything going to
 * physical passes through scaled(), which keeps results within int32_t.
 */
#include "qt/screens.h"

#include <QRect>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zwc::qt {

namespace {

// Halves round away from zero: 3 at 1.5 gives 5, and -3 gives -5. NaN and out-of-range values are
// dealt with before the cast, which is undefined for them.
int32_t scaled(int value, double scale) {
  const double v = std::round(value * scale);
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

// A negative length, such as that of an invalid QSize, becomes 0 instead of wrapping to a huge
// unsigned value.
uint32_t scaled_length(int value, double scale) {
  return static_cast<uint32_t>(std::max(0, scaled(value, scale)));
}

PhysicalRect rect_to_physical(const QRect& rect, double scale) {
  return {to_physical(rect.topLeft(), scale), to_physical(rect.size(), scale)};
}

}  // namespace

PhysicalPosition to_physical(QPoint logical, double scale) {
  return {scaled(logical.x(), scale), scaled(logical.y(), scale)};
}

PhysicalSize to_physical(QSize logical, double scale) {
  return {scaled_length(logical.width(), scale), scaled_length(logical.height(), scale)};
}

QPoint to_logical(PhysicalPosition physical, double scale) {
  // Written as a negation so that NaN is caught along with zero and negative scales.
  if (!(scale > 0)) scale = 1.0;
  return {static_cast<int>(std::lround(physical.x / scale)),
          static_cast<int>(std::lround(physical.y / scale))};
}

Monitor to_monitor(const QScreen& screen) {
  const double scale = screen.devicePixelRatio();
  Monitor monitor;
  monitor.name = screen.name().toStdString();
  monitor.scale_factor = scale;
  monitor.position = to_physical(screen.geometry().topLeft(), scale);
  monitor.size = to_physical(screen.geometry().size(), scale);
  monitor.work_area = rect_to_physical(screen.availableGeometry(), scale);
  return monitor;
}

}  // namespace zwc::qt
