#include "qt/window/screens.h"

#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace zwc::qt {

namespace {

PhysicalPosition to_position(QPoint point) { return {point.x(), point.y()}; }

PhysicalSize to_size(QSize size) {
  return {static_cast<uint32_t>(std::max(0, size.width())),
          static_cast<uint32_t>(std::max(0, size.height()))};
}

PhysicalRect to_rect(const QRect& rect) {
  return {to_position(rect.topLeft()), to_size(rect.size())};
}

}  // namespace

Monitor to_monitor(const QScreen& screen) {
  Monitor monitor;
  monitor.name = screen.name().toStdString();
  monitor.scale_factor = screen.devicePixelRatio();
  // Qt keeps each screen's origin in device pixels and scales only its
  // extent, so logical geometry times the scale is wrong for every screen
  // away from the origin; the platform screen holds the device pixels.
  const QPlatformScreen* native = screen.handle();
  monitor.position = to_position(native->geometry().topLeft());
  monitor.size = to_size(native->geometry().size());
  monitor.work_area = to_rect(native->availableGeometry());
  return monitor;
}

const QScreen* screen_under(const QWidget& widget) {
  const QScreen* screen = QGuiApplication::screenAt(widget.frameGeometry().center());
  return screen ? screen : widget.screen();
}

PhysicalRect native_frame(const QWidget& widget) {
  const QWindow* window = widget.windowHandle();
  const QPlatformWindow* native = window ? window->handle() : nullptr;
  // A shown window stands where the X server put it.
  if (native && widget.isVisible()) {
    return to_rect(native->geometry().marginsAdded(native->frameMargins()));
  }
  // A hidden one goes, when shown, where Qt maps its logical frame through
  // the screen under the frame's centre.
  const QScreen* screen = screen_under(widget);
  if (!screen) return to_rect(widget.frameGeometry());
  return to_rect(QHighDpi::toNative(widget.frameGeometry(), screen->devicePixelRatio(),
                                    screen->geometry().topLeft()));
}

void move_native(QWidget& widget, PhysicalPosition position) {
  // The logical position that the screen under the target maps to that
  // device position.
  const QPoint target(position.x, position.y);
  const QWindow* window = widget.windowHandle();
  widget.move(window ? QHighDpi::fromNativeGlobalPosition(target, window) : target);
}

}  // namespace zwc::qt
