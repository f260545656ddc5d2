#include "qt/pulse_overlay.h"

#include <QPainter>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

namespace zwc::qt {

namespace {

// Room for the anti-aliased edge.
constexpr double kEdgePx = 2.0;
constexpr double kFarthest = 32767.0;

}  // namespace

PulseOverlay::PulseOverlay(QWebEngineView* view, QWidget* window) : QWidget(window), view_(view) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

double PulseOverlay::zoom() const { return view_ ? view_->zoomFactor() : 1.0; }

QPointF PulseOverlay::to_window(LogicalPoint point) const {
  const QPointF offset = view_ ? QPointF(view_->geometry().topLeft()) : QPointF();
  return offset + QPointF(std::clamp(point.x, -kFarthest, kFarthest),
                          std::clamp(point.y, -kFarthest, kFarthest)) *
                      zoom();
}

void PulseOverlay::draw(std::optional<RingDisc> disc) {
  disc_ = disc;
  if (!disc_ || disc_->radius <= 0) {
    hide();
    return;
  }
  const double reach = std::min(disc_->radius * zoom(), kFarthest) + kEdgePx;
  const QPointF centre = to_window(disc_->centre);
  const QRect box(static_cast<int>(std::floor(centre.x() - reach)),
                  static_cast<int>(std::floor(centre.y() - reach)),
                  static_cast<int>(std::ceil(2 * reach)) + 1,
                  static_cast<int>(std::ceil(2 * reach)) + 1);
  if (geometry() != box) setGeometry(box);
  show();
  update();
}

void PulseOverlay::paintEvent(QPaintEvent*) {
  if (!disc_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn only where the card already is, and as a part of it: the card's
  // own opacity then applies to the ring as it does in the page.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(disc_->red, disc_->green, disc_->blue,
                          static_cast<int>(std::lround(std::clamp(disc_->alpha, 0.0, 1.0) * 255))));
  const double radius = disc_->radius * zoom();
  painter.drawEllipse(to_window(disc_->centre) - QPointF(pos()), radius, radius);
}

}  // namespace zwc::qt
