// The live dot's ring, drawn over the web view: a small child of the window,
// made after the view and so stacked above it, transparent to the pointer,
// repainted once per frame of the beat the core runs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/window.h"

class QWebEngineView;

namespace zwc::qt {

class PulseOverlay : public QWidget {
  Q_OBJECT
 public:
  PulseOverlay(QWebEngineView* view, QWidget* window);

  // Shows this disc (the page's CSS pixels), or nothing.
  void draw(std::optional<RingDisc> disc);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double zoom() const;
  QPointF to_window(LogicalPoint point) const;

  QPointer<QWebEngineView> view_;
  std::optional<RingDisc> disc_;
};

}  // namespace zwc::qt
