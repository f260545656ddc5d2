#include "freedesktop/card_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zwc {
namespace {

// The pixels the rectangles cover, on a grid of the screen's first 1000 x 1000
// pixels; an overlap counts as a failure.
struct Pixels {
  std::vector<bool> on = std::vector<bool>(1000 * 1000);
  size_t size = 0;
  size_t overlaps = 0;
  bool has(int x, int y) const {
    return x >= 0 && y >= 0 && x < 1000 && y < 1000 && on[y * 1000 + x];
  }
};

Pixels pixels_of(const std::vector<PixelRect>& rects) {
  Pixels out;
  for (const PixelRect& r : rects) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        if (out.has(x, y)) ++out.overlaps;
        out.on[y * 1000 + x] = true;
        ++out.size;
      }
    }
  }
  return out;
}

// Whether the whole pixel lies inside the rounded rectangle (corners tested).
bool wholly_inside(int px, int py, double x0, double y0, double x1, double y1, double r) {
  for (double cx : {px + 0.0, px + 1.0}) {
    for (double cy : {py + 0.0, py + 1.0}) {
      if (cx < x0 || cx > x1 || cy < y0 || cy > y1) return false;
      const double ax = std::max({x0 + r - cx, cx - (x1 - r), 0.0});
      const double ay = std::max({y0 + r - cy, cy - (y1 - r), 0.0});
      if (ax * ax + ay * ay > r * r + 1e-9) return false;
    }
  }
  return true;
}

TEST(CardOutline, HoldsOnlyWholePixelsOfTheRoundedCardAndMostOfThem) {
  struct Case {
    double left, top, width, height, radius, scale;
  } cases[] = {
      {22, 22, 340, 452, 24, 1},         // the card at size M
      {22, 22, 306.5, 400.25, 21.6, 1},  // size S: fractional edges
      {22, 22, 340, 452, 24, 1.5},       // a scaled screen
      {22, 22, 40, 30, 24, 1},           // a radius beyond half the card
      {22, 22, 340, 452, 0, 2},          // square corners
  };
  for (const Case& c : cases) {
    const Pixels got =
        pixels_of(card_outline_rects(c.left, c.top, c.width, c.height, c.radius, c.scale));
    const double x0 = c.left * c.scale, y0 = c.top * c.scale;
    const double x1 = (c.left + c.width) * c.scale, y1 = (c.top + c.height) * c.scale;
    const double r = std::min({c.radius * c.scale, (x1 - x0) / 2, (y1 - y0) / 2});
    size_t wholly = 0;
    for (int y = static_cast<int>(y0) - 2; y < y1 + 2; ++y) {
      for (int x = static_cast<int>(x0) - 2; x < x1 + 2; ++x) {
        const bool inside = wholly_inside(x, y, x0, y0, x1, y1, r);
        wholly += inside;
        if (got.has(x, y)) {
          EXPECT_TRUE(inside) << x << "," << y << " scale " << c.scale;
        }
      }
    }
    // Left out: at most the pixels a half-pixel band along each arc touches.
    const double arc = 2 * M_PI * r;
    EXPECT_EQ(got.overlaps, 0u);
    EXPECT_GE(got.size + static_cast<size_t>(arc + 8), wholly) << c.width << " r " << r;
  }
}

TEST(CardOutline, CornersAreCutAndRowsOfOneSpanAreMerged) {
  const auto rects = card_outline_rects(22, 22, 340, 452, 24, 1);
  ASSERT_FALSE(rects.empty());
  // Symmetric top to bottom around one tall middle rectangle; the top row is cut
  // well in from the card's edge.
  EXPECT_GT(rects.front().x, 22 + 10);
  const PixelRect middle = rects[rects.size() / 2];
  EXPECT_EQ(middle, (PixelRect{22, middle.y, 340, middle.height}));
  EXPECT_GE(middle.height, 452 - 48);
  EXPECT_LT(rects.size(), 60u);
  // A page's absurd size stays within X's coordinates.
  const auto huge = card_outline_rects(22, 22, 1e12, 1e12, 1e12, 1);
  ASSERT_FALSE(huge.empty());
  EXPECT_LE(huge.back().y + huge.back().height, 32767);
  EXPECT_LE(huge.back().x + huge.back().width, 32767);
  for (size_t i = 0; i < rects.size(); ++i) {
    const PixelRect& top = rects[i];
    const PixelRect& bottom = rects[rects.size() - 1 - i];
    EXPECT_EQ(top.x, bottom.x);
    EXPECT_EQ(top.width, bottom.width);
    EXPECT_EQ(top.height, bottom.height);
  }
  for (auto empty :
       {card_outline_rects(22, 22, 0, 10, 4, 1), card_outline_rects(22, 22, 10, 10, 4, 0),
        card_outline_rects(22.2, 22, 0.5, 10, 4, 1), card_outline_rects(22, 22, NAN, 10, 4, 1),
        card_outline_rects(-1e300, 22, 10, 10, 4, 1)}) {
    EXPECT_TRUE(empty.empty());
  }
}

}  // namespace
}  // namespace zwc
