#include "qt/window/frameless_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

#include "qt/pulse/pulse_overlay.h"
#include "qt/window/card_shape.h"
#include "qt/window/x11_queries.h"
#include "qt/window/x11_window_state.h"

namespace zwc::qt {

namespace {

constexpr int kStartWidth = 384;
constexpr int kStartHeight = 600;

// Ctrl with plus, minus, equals or zero, and Ctrl with the wheel, would zoom
// the page away from the card's measured size.
bool is_zoom_gesture(const QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    return static_cast<const QWheelEvent*>(event)->modifiers() & Qt::ControlModifier;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (!(key->modifiers() & Qt::ControlModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_0:
      return true;
    default:
      return false;
  }
}

// The product's mark, for switchers and docks that do not match the window
// to the desktop entry.
QIcon window_icon() {
  QIcon icon;
  const QDir folder(QStringLiteral(":/zephalo/window-icon"));
  for (const QString& name : folder.entryList(QDir::Files)) icon.addFile(folder.filePath(name));
  return icon;
}

}  // namespace

FramelessWindow::FramelessWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
  setWindowTitle(QStringLiteral(ZWC_PRODUCT_NAME));
  setWindowIcon(window_icon());
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kStartWidth, kStartHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pointer_follow_.setInterval(8);
  connect(&pointer_follow_, &QTimer::timeout, this, &FramelessWindow::follow_pointer);
  qApp->installEventFilter(this);
}

void FramelessWindow::set_view(QWebEngineView* view) {
  view_ = view;
  layout()->addWidget(view);
  pulse_ = new PulseOverlay(view, this);
}

void FramelessWindow::create_hidden() {
  winId();
  prepare_window_states(this, on_top_);
  shape_ = new CardShape(this);
}

void FramelessWindow::show_widget() {
  if (isVisible()) return;
  // The window manager drops these states whenever the window is hidden.
  prepare_window_states(this, on_top_);
  show();
}

void FramelessWindow::set_logical_size(QSize size) { setFixedSize(size.expandedTo(QSize(1, 1))); }

void FramelessWindow::set_card_outline(double margin, double width, double height, double radius) {
  card_margin_ = margin;
  if (shape_) shape_->set_outline(margin, width, height, radius);
}

void FramelessWindow::set_stays_on_top(bool on_top) {
  // Through Qt's window flag the X window would be destroyed and created anew
  // on the next show; the window manager's keep-above state does the same
  // without that.
  on_top_ = on_top;
  if (isVisible()) {
    request_keep_above(this, on_top);
  } else {
    prepare_window_states(this, on_top);
  }
}

bool FramelessWindow::start_move() {
  if (!left_button_held()) return false;
  press_point_ = QCursor::pos();
  moving_ = false;
  pointer_follow_.start();
  return true;
}

void FramelessWindow::follow_pointer() {
  // A click that never travelled is no move: handed to the window manager,
  // it would leave the window stuck to the pointer after the release.
  if (!left_button_held()) return pointer_follow_.stop();
  const QPoint pointer = QCursor::pos();
  if (!moving_) {
    if ((pointer - press_point_).manhattanLength() <
        QGuiApplication::styleHints()->startDragDistance())
      return;
    // The window manager checks nothing: the button must still be down now.
    if (QWindow* window = windowHandle(); window && window->startSystemMove()) {
      return pointer_follow_.stop();
    }
    grab_offset_ = press_point_ - frameGeometry().topLeft();
    moving_ = true;
  }
  const QPoint target = pointer - grab_offset_;
  if (target != frameGeometry().topLeft()) move(target);
}

void FramelessWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  report(WindowEventKind::kMoved);
}

void FramelessWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  report(WindowEventKind::kResized);
}

void FramelessWindow::closeEvent(QCloseEvent* event) {
  // Closing through the window manager only hides the widget: the tray, the
  // hotkey and a second launch bring it back, and Quit ends the program.
  report(WindowEventKind::kCloseRequested);
  event->ignore();
  hide();
}

void FramelessWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) report(WindowEventKind::kFocusChanged);
  if (event->type() == QEvent::ThemeChange) report(WindowEventKind::kThemeChanged);
}

bool FramelessWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && widget->window() == this && is_zoom_gesture(event)) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FramelessWindow::report(WindowEventKind kind) {
  if (on_event_) on_event_(kind);
}

}  // namespace zwc::qt
