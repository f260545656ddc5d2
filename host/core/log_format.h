// Text renderings used in diagnostic log lines. The forms are stable so that
// logs sent in by users read the same across versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/result.h"

namespace zwc {

// Shortest decimal text that reads back as the same double; never an
// exponent, never a ".0" on whole values: 340, 516.5, 1.25.
std::string format_number(double value);

// PhysicalPosition { x: 2098, y: -17 }
std::string render(const PhysicalPosition& position);
// PhysicalSize { width: 480, height: 701 }
std::string render(const PhysicalSize& size);
// PhysicalRect { position: PhysicalPosition { ... }, size: PhysicalSize { ... } }
std::string render(const PhysicalRect& rect);

// Some(1210) or None.
std::string render_optional(const std::optional<int32_t>& value);
// Some("name") with backslash and double quote escaped, or None.
std::string render_optional_name(const std::optional<std::string>& name);

// Ok(<value>) or Err(<reason>).
template <typename T>
std::string render_result(const Result<T>& result) {
  if (result.ok()) return "Ok(" + render(result.value()) + ")";
  return "Err(" + result.error() + ")";
}

}  // namespace zwc
