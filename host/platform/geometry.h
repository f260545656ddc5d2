// Window and monitor geometry. Positions and monitor geometry are physical
// (device) pixels in desktop coordinates; the size the host asks a window to
// take is logical (device-independent, equal to the page's CSS pixels).
// physical = logical x the monitor's scale factor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zwc {

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalRect {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const PhysicalRect&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// A point in the page's CSS pixels, from the top-left of the web view.
struct LogicalPoint {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

struct Monitor {
  std::optional<std::string> name;
  double scale_factor = 1.0;
  PhysicalPosition position;
  PhysicalSize size;
  // The monitor minus panels and docks: where a window may stand.
  PhysicalRect work_area;
  bool operator==(const Monitor&) const = default;
};

}  // namespace zwc
