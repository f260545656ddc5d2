// The widget's one top-level window: frameless, transparent around the card,
// not resizable by the user, kept out of the taskbar, hidden until shown.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/window.h"

class QWebEngineView;

namespace zwc::qt {

class CardShape;
class PulseOverlay;

class FramelessWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FramelessWindow(QWidget* parent = nullptr);

  // Places the web view that fills the window.
  void set_view(QWebEngineView* view);
  QWebEngineView* view() const { return view_; }
  // The live dot's pulse over the view; null before the view is placed.
  PulseOverlay* pulse() const { return pulse_; }

  // Called for every window event (the core acts on moves).
  void set_event_handler(std::function<void(WindowEventKind)> handler) {
    on_event_ = std::move(handler);
  }

  // Creates the native window, unmapped, with its taskbar hints in place.
  void create_hidden();
  void show_widget();
  void set_logical_size(QSize size);
  // The card inside the window (logical pixels): without a compositor the
  // window is cut to it.
  void set_card_outline(double margin, double width, double height, double radius);
  // The transparent margin around the card, logical pixels (0 before the
  // first outline).
  double card_margin() const { return card_margin_; }
  void set_stays_on_top(bool on_top);
  // Called while the left button is down on the card: once the pointer has
  // travelled the desktop's drag distance with the button held, a move that
  // follows the pointer until the release (the window manager's when it
  // offers one, our own otherwise). False when the button is already up.
  bool start_move();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void report(WindowEventKind kind);
  void follow_pointer();

  QWebEngineView* view_ = nullptr;
  PulseOverlay* pulse_ = nullptr;
  CardShape* shape_ = nullptr;
  std::function<void(WindowEventKind)> on_event_;
  QTimer pointer_follow_;
  QPoint press_point_;
  QPoint grab_offset_;
  bool moving_ = false;
  bool on_top_ = false;
  double card_margin_ = 0;
};

}  // namespace zwc::qt
