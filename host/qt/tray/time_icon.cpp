#include "qt/tray/time_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace zwc::qt {

namespace {

// Below this many pixels of digit height a panel's digits blur into one
// another; the hours and minutes in two lines are then too small as well.
constexpr double kReadableDigits = 8.0;
// One line is kept while its digits are at least this part of the two
// lines' height: a whole time reads faster than two halves.
constexpr double kOneLineShare = 0.75;
constexpr int kReferencePixels = 64;

QFont icon_font(int pixels) {
  QFont font(QStringLiteral("Sans"));
  font.setBold(true);
  font.setPixelSize(std::max(1, pixels));
  // Whole-pixel stems, for a crisp icon at panel sizes.
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString one_line(const PanelTime& time) {
  return qs(time.hours) + QLatin1Char(':') + qs(time.minutes);
}

// The ink of a text: its tight box at the font's size.
QRectF ink(const QFont& font, const QString& text) {
  return QFontMetricsF(font).tightBoundingRect(text);
}

// The height of the digits (the font's cap height, which digits share).
double digit_height(const QFont& font) { return QFontMetricsF(font).capHeight(); }

int gap_of(int size) { return std::max(1, size / 16); }
int dot_of(int size) { return std::max(3, size / 6); }

// The largest pixel size at which `lines` stacked, each `digit` high, and
// `extra` pixels under them, fit the square.
int fitting_pixels(const QStringList& lines, int size, int extra) {
  const QFont reference = icon_font(kReferencePixels);
  double widest = 1;
  for (const QString& line : lines) widest = std::max(widest, ink(reference, line).width());
  const double cap = std::max(1.0, digit_height(reference));
  const int gaps = gap_of(size) * static_cast<int>(lines.size() - 1);
  const double by_width = size / widest;
  const double by_height = std::max(1.0, static_cast<double>(size - gaps - extra)) /
                           (cap * static_cast<double>(lines.size()));
  int pixels = static_cast<int>(std::floor(kReferencePixels * std::min(by_width, by_height)));
  // Hinting rounds the glyphs; the scale is checked at the size itself.
  for (; pixels > 1; --pixels) {
    const QFont font = icon_font(pixels);
    double width = 0;
    for (const QString& line : lines) width = std::max(width, ink(font, line).width());
    const double height = std::ceil(digit_height(font)) * static_cast<double>(lines.size());
    if (width <= size && height + gaps + extra <= size) break;
  }
  return std::max(1, pixels);
}

struct Fit {
  TimeIconLayout layout;
  int pixels;
};

Fit fit(const PanelTime& time, int size) {
  const int one = fitting_pixels({one_line(time)}, size, 0);
  const int two = fitting_pixels({qs(time.hours), qs(time.minutes)}, size, 0);
  const double one_height = digit_height(icon_font(one));
  const double two_height = digit_height(icon_font(two));
  if (one_height >= kReadableDigits && one_height >= kOneLineShare * two_height) {
    return {TimeIconLayout::kOneLine, one};
  }
  if (two_height >= kReadableDigits) return {TimeIconLayout::kTwoLines, two};
  return {TimeIconLayout::kHourAndDot,
          fitting_pixels({qs(time.hours)}, size, gap_of(size) + dot_of(size))};
}

// Draws a line centred across the square with its digits' top at `top`.
void draw_line(QPainter& painter, const QFont& font, const QString& text, int size, int top) {
  const QRectF box = ink(font, text);
  const double x = std::round((size - box.width()) / 2 - box.left());
  const double baseline = top + std::ceil(digit_height(font));
  painter.drawText(QPointF(x, baseline), text);
}

class TimeIconEngine : public QIconEngine {
 public:
  TimeIconEngine(PanelTime time, QColor ink) : time_(std::move(time)), ink_(ink) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const int size = std::min(rect.width(), rect.height());
    painter->drawImage(
        QPoint(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2),
        draw_time_icon(time_, size, ink_));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    if (side <= 0) return {};
    return QPixmap::fromImage(draw_time_icon(time_, side, ink_));
  }

  // Asked for any size, the icon has it.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

  QIconEngine* clone() const override { return new TimeIconEngine(time_, ink_); }

 private:
  PanelTime time_;
  QColor ink_;
};

}  // namespace

TimeIconLayout time_icon_layout(const PanelTime& time, int size) { return fit(time, size).layout; }

QImage draw_time_icon(const PanelTime& time, int size, const QColor& ink) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (size <= 0) return image;
  const Fit chosen = fit(time, size);
  const QFont font = icon_font(chosen.pixels);
  const int cap = static_cast<int>(std::ceil(digit_height(font)));
  const int gap = gap_of(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(ink);
  painter.setFont(font);
  switch (chosen.layout) {
    case TimeIconLayout::kOneLine:
      draw_line(painter, font, one_line(time), size, (size - cap) / 2);
      break;
    case TimeIconLayout::kTwoLines: {
      const int top = (size - 2 * cap - gap) / 2;
      draw_line(painter, font, qs(time.hours), size, top);
      draw_line(painter, font, qs(time.minutes), size, top + cap + gap);
      break;
    }
    case TimeIconLayout::kHourAndDot: {
      const int dot = dot_of(size);
      const int top = (size - cap - gap - dot) / 2;
      draw_line(painter, font, qs(time.hours), size, top);
      // A dot under the hour once the half hour is past; its place stays
      // empty before, so the hour does not move.
      if (time.half) {
        const QRect square((size - dot) / 2, top + cap + gap, dot, dot);
        // A few pixels round would be a blur: small dots are whole squares.
        if (dot <= 4) {
          painter.fillRect(square, ink);
        } else {
          painter.setPen(Qt::NoPen);
          painter.setBrush(ink);
          painter.drawEllipse(square);
        }
      }
      break;
    }
  }
  return image;
}

QIcon time_icon(const PanelTime& time, const QColor& ink) {
  return QIcon(new TimeIconEngine(time, ink));
}

// Breeze's text colours, which most panels' themes are close to.
QColor panel_ink(bool dark_panel) {
  return dark_panel ? QColor(0xFC, 0xFC, 0xFC) : QColor(0x23, 0x26, 0x29);
}

}  // namespace zwc::qt
