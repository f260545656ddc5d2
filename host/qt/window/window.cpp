/*
 * Carries the core's window calls to the frameless widget and the page's channel. Either object
 * can be destroyed while this one lives, so a method that uses one tests its pointer first and
 * answers with an error when it is null. Positions and monitors are in device pixels and go
 * through the screen helpers, while sizes and the card's outline stay logical until the widget
 * scales them. Questions about focus and stacking are put to the X server, and data for the page
 * leaves through the channel as JSON text.
 */
#include "qt/window/window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "qt/pulse/pulse_overlay.h"
#include "qt/window/screens.h"
#include "qt/window/x11_queries.h"

namespace zwc::qt {

namespace {

const Error kWindowGone{"the window no longer exists"};

// Non-finite input is caught first because clamp lets NaN through and lround has no defined result
// for it. The rest is limited before rounding: 383.6 gives 384, 0 gives 1 and 1e9 gives 32767, so
// the cast to int cannot overflow.
int to_pixels(double logical) {
  if (!std::isfinite(logical)) return 1;
  return static_cast<int>(std::lround(std::clamp(logical, 1.0, 32767.0)));
}

}  // namespace

QtWindow::QtWindow(FramelessWindow* window, HostChannel* channel)
    : window_(window), channel_(channel) {}

Result<PhysicalPosition> QtWindow::outer_position() {
  if (!window_) return kWindowGone;
  return native_frame(*window_).position;
}

Result<PhysicalSize> QtWindow::outer_size() {
  if (!window_) return kWindowGone;
  return native_frame(*window_).size;
}

Result<std::optional<Monitor>> QtWindow::current_monitor() {
  if (!window_) return kWindowGone;
  const QScreen* screen = screen_under(*window_);
  // No screen is a success with an empty optional, so the caller can tell it from a window that is
  // gone.
  if (!screen) return std::optional<Monitor>();
  return std::optional<Monitor>(to_monitor(*screen));
}

// Asks the application and not the widget, so it still answers after the window is destroyed.
Result<std::vector<Monitor>> QtWindow::available_monitors() {
  std::vector<Monitor> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) monitors.push_back(to_monitor(*screen));
  return monitors;
}

Result<std::optional<Monitor>> QtWindow::primary_monitor() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::optional<Monitor>();
  return std::optional<Monitor>(to_monitor(*screen));
}

Status QtWindow::set_outer_position(PhysicalPosition position) {
  if (!window_) return kWindowGone;
  move_native(*window_, position);
  return {};
}

Status QtWindow::set_size(LogicalSize size) {
  if (!window_) return kWindowGone;
  window_->set_logical_size(QSize(to_pixels(size.width), to_pixels(size.height)));
  return {};
}

Status QtWindow::set_card_outline(double margin, LogicalSize card, double radius) {
  if (!window_) return kWindowGone;
  window_->set_card_outline(margin, card.width, card.height, radius);
  return {};
}

Status QtWindow::show() {
  if (!window_) return kWindowGone;
  // Not Qt's own show(), which would skip writing the window states that a hide has dropped.
  window_->show_widget();
  return {};
}

Status QtWindow::hide() {
  if (!window_) return kWindowGone;
  // Hides without a close event, so no kCloseRequested is reported.
  window_->hide();
  return {};
}

Status QtWindow::set_focus() {
  if (!window_) return kWindowGone;
  // A window the window manager has not mapped yet takes Qt's activation,
  // which waits for the map; a mapped one is brought forward at once.
  const QWindow* native = window_->windowHandle();
  if (native && native->isExposed()) {
    bring_forward(*window_);
  } else {
    window_->activateWindow();
  }
  return {};
}

Result<bool> QtWindow::is_visible() {
  if (!window_) return kWindowGone;
  return window_->isVisible();
}

Result<bool> QtWindow::is_front_most() {
  if (!window_) return kWindowGone;
  // Must come before the stacking test: for a hidden widget that test answers "not covered", which
  // would read as front-most here.
  if (!window_->isVisible()) return false;
  const double ratio = window_->devicePixelRatioF();
  // Rounded down so the inset does not cut into the card: a margin of 12.5 at ratio 1.5 is 18.75
  // and gives 18.
  const int inset = static_cast<int>(std::floor(window_->card_margin() * ratio));
  // With the focus, the costlier walk through the window stack is skipped.
  return has_focus(*window_) || !covered_by_other_window(*window_, inset);
}

Status QtWindow::set_always_on_top(bool on_top) {
  if (!window_) return kWindowGone;
  window_->set_stays_on_top(on_top);
  return {};
}

Status QtWindow::start_dragging() {
  if (!window_) return kWindowGone;
  // Success means that the pointer is being followed, not that the window has moved: a release
  // before the drag distance ends it in place.
  if (!window_->start_move()) return Error{"no move in progress: the button is up"};
  return {};
}

Status QtWindow::set_desktop_look(const std::string& look_json) {
  if (!channel_) return Error{"the page's channel is gone"};
  channel_->set_desktop_settings(QString::fromStdString(look_json));
  return {};
}

Status QtWindow::run_pulse(std::optional<PulseCycle> cycle) {
  if (!window_) return kWindowGone;
  PulseOverlay* pulse = window_->pulse();
  if (!pulse) return Error{"the page's view is not placed yet"};
  pulse->run(std::move(cycle));
  return {};
}

Status QtWindow::emit(const std::string& event, const std::string& payload_json) {
  if (!channel_) return Error{"the page's channel is gone"};
  // The card's notice is kept for a page that loads again, as the host's own is.
  if (event == "notice") {
    channel_->set_notice(QString::fromStdString(payload_json));
    return {};
  }
  channel_->send_event(QString::fromStdString(event), QString::fromStdString(payload_json));
  return {};
}

}  // namespace zwc::qt
