// The card's rounded outline as whole device pixels, for a window that cannot
// be transparent (an X server without a compositing manager draws a window's
// transparent pixels black). Only pixels the card covers whole are inside:
// an edge pixel the card covers in part would show dark without a compositor,
// so the outline gives up its anti-aliasing for a hard edge.
#pragma once

#include <cstdint>
#include <vector>

namespace zwc {

struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The card at (left, top), width x height, corner radius `radius`, all in
// logical pixels, drawn at `scale` device pixels each: a list of rectangles
// that covers the outline, rows of the same span merged, from top to bottom.
// Empty when the card has no pixel inside or lies outside X's coordinates.
std::vector<PixelRect> card_outline_rects(double left, double top, double width, double height,
                                          double radius, double scale);

}  // namespace zwc
