// The live dot's pulse, drawn over the web view.
//
// On X11 each frame goes straight to the window: the few dozen pixels of the
// pulse's square, composed onto the card's pixels as the window's backing
// store holds them, in one request that needs no reply. The pictures of the
// cycle's steps are made here, whenever the pulse moves or Qt paints the
// window; the X server then puts them in turn at their times (see
// pulse_schedule.h), or, where it cannot, a thread of their own does (see
// pulse_putter.h).
// Through Qt's widget repaint each frame would paint the region again (the
// window's translucent background, the view, the pulse) and put it through
// shared memory, whose completion event comes back and wakes the event
// thread and then the main thread. The backing store never holds the pulse,
// so whenever Qt puts its own pixels on the window the pictures are made
// again and the pulse put over them, and a pulse that goes puts the card's
// pixels back.
//
// Elsewhere (or on a window whose pixels X cannot take as they are) the pulse
// is a small child widget made after the view, so stacked above it,
// transparent to the pointer and repainted at each step of the cycle.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/pulse_frames.h"

class QImage;
class QPainter;
class QTimer;
class QWebEngineView;

namespace zwc::qt {

class PulsePutter;
class PulseSchedule;

class PulseOverlay : public QWidget {
  Q_OBJECT
 public:
  PulseOverlay(QWebEngineView* view, QWidget* window);
  ~PulseOverlay() override;

  // Runs this cycle, or stops the pulse (no cycle).
  void run(std::optional<PulseCycle> cycle);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double zoom() const;
  QPointF to_window(LogicalPoint point) const;
  // The square every step of the cycle fits in, in the window's logical pixels.
  QRect cycle_box() const;
  // The disc in the window's logical pixels, `origin` at the painter's (0, 0).
  void paint_disc(QPainter& painter, const PulseDisc& disc, QPointF origin) const;
  std::chrono::milliseconds elapsed() const;

  // The direct path: false when the window cannot take it.
  bool play_pictures(QRect box);
  void put_card(QRect box);
  // Nothing of the pictures is put any more.
  void stop_pictures();
  bool direct_target();
  QRect device_rect(QRect box) const;
  QImage card_pixels(QRect device) const;

  // The child widget's path, a step at a time on the event loop.
  void show_step();

  QPointer<QWebEngineView> view_;
  std::optional<PulseCycle> cycle_;
  std::chrono::steady_clock::time_point start_;
  QTimer* step_timer_ = nullptr;
  size_t step_ = 0;
  // Where the pictures are put (logical pixels); empty when they are not.
  QRect put_box_;
  bool again_queued_ = false;
  // The server keeps the pictures' time where it can (see pulse_schedule.h);
  // elsewhere a thread of the widget's puts them (pulse_putter.h).
  std::unique_ptr<PulseSchedule> schedule_;
  bool schedule_tried_ = false;
  QTimer* renew_timer_ = nullptr;
  std::unique_ptr<PulsePutter> putter_;
  // The X window, its drawing context and depth that the direct path uses.
  uintptr_t target_ = 0;
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
};

}  // namespace zwc::qt
