#include "freedesktop/card_outline.h"

#include <algorithm>
#include <cmath>

namespace zwc {

std::vector<PixelRect> card_outline_rects(double left, double top, double width, double height,
                                          double radius, double scale) {
  std::vector<PixelRect> rects;
  if (!(scale > 0) || !(width > 0) || !(height > 0)) return rects;
  // No window is larger than X's coordinates reach.
  constexpr double kFarthest = 32767;
  const double x0 = left * scale;
  const double y0 = top * scale;
  const double x1 = std::min((left + width) * scale, kFarthest);
  const double y1 = std::min((top + height) * scale, kFarthest);
  if (!std::isfinite(x0) || !std::isfinite(y0) || !(x0 >= 0) || !(y0 >= 0) || !(x1 > x0) ||
      !(y1 > y0)) {
    return rects;
  }
  const double r =
      std::clamp(std::isfinite(radius) ? radius * scale : 0.0, 0.0, std::min(x1 - x0, y1 - y0) / 2);
  // A pixel is in when all of it is: its corner farthest into a rounding lies
  // inside the arc, and no edge of it lies beyond the card's (fractional) edges.
  for (double py = std::ceil(y0); py + 1 <= y1; ++py) {
    const double above = std::max({y0 + r - py, (py + 1) - (y1 - r), 0.0});
    const double reach = r * r - above * above;
    if (reach < 0) continue;
    const double cut = r - std::sqrt(reach);
    const double from = std::ceil(x0 + cut - 1e-9);
    const double to = std::floor(x1 - cut + 1e-9);
    if (to <= from) continue;
    const PixelRect row{static_cast<int32_t>(from), static_cast<int32_t>(py),
                        static_cast<int32_t>(to - from), 1};
    if (!rects.empty() && rects.back().x == row.x && rects.back().width == row.width &&
        rects.back().y + rects.back().height == row.y) {
      ++rects.back().height;
    } else {
      rects.push_back(row);
    }
  }
  return rects;
}

}  // namespace zwc
