/*
 * Brings floating-point and 64-bit values into the 32-bit range, pinning what does not fit to the
 * nearest limit.
 */
#include "core/scaling.h"

#include <cmath>
#include <limits>

namespace zwc {

int32_t to_i32_saturating(double value) {
  if (std::isnan(value)) return 0;
  // Both limits are tested before the cast, because converting an out-of-range double to int32_t
  // is undefined behaviour.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(std::trunc(value));
}

int32_t scaled(double logical, double scale_factor) {
  // 10.5 at a factor of 1.5 is 15.75 and gives 15.
  return to_i32_saturating(logical * scale_factor);
}

int32_t clamp_i32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace zwc
