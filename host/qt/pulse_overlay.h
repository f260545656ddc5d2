// The live dot's ring, drawn over the web view.
//
// On X11 each frame goes straight to the window: the few dozen pixels of the
// ring's square, composed onto the card's pixels as the window's backing
// store holds them, in one request that needs no reply. Through Qt's widget
// repaint each frame would paint the region again (the window's translucent
// background, the view, the ring) and put it through shared memory, whose
// completion event comes back and wakes the event thread and then the main
// thread: several wake-ups and about 2 ms of CPU per frame, which was most of
// what the idle widget cost. The backing store never holds the ring, so
// whenever Qt puts its own pixels on the window the ring is put again over
// them, and a ring that goes puts the card's pixels back.
//
// Elsewhere (or on a window whose pixels X cannot take as they are) the ring
// is a small child widget made after the view, so stacked above it,
// transparent to the pointer and repainted once per frame.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "platform/window.h"

class QImage;
class QPainter;
class QWebEngineView;

namespace zwc::qt {

class PulseOverlay : public QWidget {
  Q_OBJECT
 public:
  PulseOverlay(QWebEngineView* view, QWidget* window);
  ~PulseOverlay() override;

  // Shows this disc (the page's CSS pixels), or nothing.
  void draw(std::optional<RingDisc> disc);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double zoom() const;
  QPointF to_window(LogicalPoint point) const;
  // The disc in the window's logical pixels, `origin` at the painter's (0, 0).
  void paint_disc(QPainter& painter, QPointF origin) const;

  // The direct path; put_ring() is false when the window cannot take it.
  bool put_ring(QRect box);
  void put_card(QRect box);
  bool put_pixels(const QImage& pixels, QPoint at);
  bool direct_target();
  QRect device_rect(QRect box) const;

  QPointer<QWebEngineView> view_;
  std::optional<RingDisc> disc_;
  // Where the ring was last put directly (logical pixels); empty when not.
  QRect put_box_;
  bool put_again_queued_ = false;
  // The X window, its drawing context and depth that the direct path uses.
  uintptr_t target_ = 0;
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
};

}  // namespace zwc::qt
