// The tray's clock icon, checked on its painted pixels at the sizes panels
// ask for, on light and dark panels: the digits are tall enough to read, each
// line stands apart, nothing is cut off, the strokes are solid in the panel's
// text colour, and every time of the day gives an icon of its own.
#include "qt/tray/time_icon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSet>
#include <cstdlib>
#include <string>
#include <vector>

namespace zwc::qt {
namespace {

// The ink of a painted icon: its rows' bands of ink, top to bottom, and the
// box of every inked pixel.
struct Ink {
  std::vector<std::pair<int, int>> bands;  // first and last row of each band
  QRect box;
  int pixels = 0;
  int solid = 0;  // pixels of at least 80 % coverage
  bool off_colour = false;
};

Ink ink_of(const QImage& painted, const QColor& ink) {
  const QImage image = painted.convertToFormat(QImage::Format_ARGB32);
  Ink out;
  int band_start = -1;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) < 64) continue;
      inked = true;
      ++out.pixels;
      out.box = out.box.united(QRect(x, y, 1, 1));
      if (qAlpha(p) >= 204) {
        ++out.solid;
        const QColor c(p);
        if (std::abs(c.red() - ink.red()) > 8 || std::abs(c.green() - ink.green()) > 8 ||
            std::abs(c.blue() - ink.blue()) > 8) {
          out.off_colour = true;
        }
      }
    }
    if (inked && band_start < 0) band_start = y;
    if (!inked && band_start >= 0) {
      out.bands.push_back({band_start, y - 1});
      band_start = -1;
    }
  }
  if (band_start >= 0) out.bands.push_back({band_start, image.height() - 1});
  return out;
}

PanelTime at(int hour, int minute) {
  const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return {"TYO " + two(hour) + ":" + two(minute), "TYO 00:00", two(hour), two(minute),
          minute >= 30};
}

const bool kPanels[] = {false, true};  // light, dark

TEST(TimeIcon, TakesTheFullestLayoutThatStaysReadable) {
  EXPECT_EQ(time_icon_layout(at(23, 5), 16), TimeIconLayout::kHourAndDot);
  EXPECT_EQ(time_icon_layout(at(23, 5), 22), TimeIconLayout::kTwoLines);
  EXPECT_EQ(time_icon_layout(at(23, 5), 32), TimeIconLayout::kTwoLines);
  // A wide icon holds the whole time on one line.
  EXPECT_EQ(time_icon_layout({"", "", "9", "05", false}, 64), TimeIconLayout::kOneLine);
}

TEST(TimeIcon, DigitsAreTallSolidAndWholeAtPanelSizes) {
  for (bool dark : kPanels) {
    const QColor ink = panel_ink(dark);
    for (int size : {16, 22, 24, 32, 48}) {
      SCOPED_TRACE("size " + std::to_string(size) + (dark ? " dark" : " light"));
      const PanelTime time = at(23, 45);
      const QImage image = draw_time_icon(time, size, ink);
      ASSERT_EQ(image.size(), QSize(size, size));
      const Ink found = ink_of(image, ink);
      ASSERT_GT(found.pixels, 0);
      // Nothing cut off: the ink keeps clear of the edges it is centred between.
      EXPECT_GE(found.box.left(), 0);
      EXPECT_LE(found.box.right(), size - 1);
      EXPECT_FALSE(found.off_colour) << "strokes in another colour than the panel's text";
      // Crisp: most of the ink is solid, not grey fringes.
      EXPECT_GE(found.solid * 2, found.pixels);
      const TimeIconLayout layout = time_icon_layout(time, size);
      // Each line of digits is a band of its own, at least 8 pixels tall; the
      // half hour's dot is a band under the hour.
      ASSERT_EQ(found.bands.size(), layout == TimeIconLayout::kOneLine ? 1u : 2u);
      const auto [top, bottom] = found.bands.front();
      EXPECT_GE(bottom - top + 1, 8);
      if (layout == TimeIconLayout::kTwoLines) {
        EXPECT_GE(found.bands[1].second - found.bands[1].first + 1, 8);
      }
      if (layout == TimeIconLayout::kHourAndDot) {
        EXPECT_LE(found.bands[1].second - found.bands[1].first + 1, 5);
      }
    }
  }
}

TEST(TimeIcon, EveryTimeOfTheDayHasAnIconOfItsOwn) {
  // At 16 pixels, the hour and its half: 48 icons, no two alike.
  QSet<QByteArray> small;
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute : {5, 35}) {
      const QImage image = draw_time_icon(at(hour, minute), 16, panel_ink(true));
      small.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                              static_cast<int>(image.sizeInBytes())));
    }
  }
  EXPECT_EQ(small.size(), 48);
  // At 22, the minutes: 60 icons, no two alike.
  QSet<QByteArray> minutes;
  for (int minute = 0; minute < 60; ++minute) {
    const QImage image = draw_time_icon(at(9, minute), 22, panel_ink(false));
    minutes.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                              static_cast<int>(image.sizeInBytes())));
  }
  EXPECT_EQ(minutes.size(), 60);
}

TEST(TimeIcon, OtherDigitsAndShortHoursFitToo) {
  const PanelTime cases[] = {
      {"Priya 9:05 AM", "Priya 10:58 PM", "9", "05", false},
      {"TYO ٩:٠٥ م", "TYO ١٠:٥٨ م", "٩", "٠٥", false},
      {"北京 下午9:05", "北京 下午10:58", "9", "05", false},
  };
  for (const PanelTime& time : cases) {
    for (int size : {16, 22, 32}) {
      SCOPED_TRACE(time.label + " at " + std::to_string(size));
      const Ink found = ink_of(draw_time_icon(time, size, panel_ink(false)), panel_ink(false));
      ASSERT_GT(found.pixels, 0);
      EXPECT_GE(found.box.left(), 0);
      EXPECT_LE(found.box.right(), size - 1);
      EXPECT_GE(found.bands.front().second - found.bands.front().first + 1, 7);
    }
  }
}

TEST(TimeIcon, AnIconDrawsAtTheSizeItIsAskedFor) {
  const QIcon icon = time_icon(at(23, 5), panel_ink(true));
  for (int size : {16, 22, 26, 32}) {
    const QPixmap pixmap = icon.pixmap(QSize(size, size));
    EXPECT_EQ(pixmap.size(), QSize(size, size));
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              draw_time_icon(at(23, 5), size, panel_ink(true)));
  }
}

}  // namespace
}  // namespace zwc::qt

int main(int argc, char** argv) {
  // Painted offscreen, with the fonts of the machine that runs the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  // ZWC_ICON_SHOTS=<folder>: the icons as PNG files, for a look at them.
  if (const char* folder = std::getenv("ZWC_ICON_SHOTS")) {
    for (bool dark : {false, true}) {
      for (int size : {16, 22, 32}) {
        QImage shot(size * 4, size, QImage::Format_ARGB32);
        shot.fill(dark ? QColor(0x20, 0x23, 0x26) : QColor(0xEF, 0xF0, 0xF1));
        for (int i = 0; i < 4; ++i) {
          const QImage icon = zwc::qt::draw_time_icon(zwc::qt::at(i == 3 ? 9 : 23, i * 15 + 5),
                                                      size, zwc::qt::panel_ink(dark));
          for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
              const QColor c = icon.pixelColor(x, y);
              const QColor b = shot.pixelColor(i * size + x, y);
              const double a = c.alphaF();
              shot.setPixelColor(i * size + x, y,
                                 QColor::fromRgbF(c.redF() * a + b.redF() * (1 - a),
                                                  c.greenF() * a + b.greenF() * (1 - a),
                                                  c.blueF() * a + b.blueF() * (1 - a)));
            }
          }
        }
        const QString name =
            QString::fromUtf8(folder) +
            QStringLiteral("/time-icon-%1-%2").arg(size).arg(dark ? "dark" : "light");
        shot.save(name + QStringLiteral(".png"));
        // Eight times as large, each pixel a square, to look at the pixels.
        shot.scaled(shot.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(name + QStringLiteral("-x8.png"));
      }
    }
  }
  return RUN_ALL_TESTS();
}
