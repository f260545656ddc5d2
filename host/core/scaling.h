// Conversions between logical and physical pixels.
#pragma once

#include <cstdint>

namespace zwc {

// Truncates toward zero into a signed 32-bit integer, saturating at the
// limits; not-a-number gives 0.
int32_t to_i32_saturating(double value);

// A logical distance on a monitor with this scale factor, in whole physical
// pixels (truncated toward zero, saturating).
int32_t scaled(double logical, double scale_factor);

// Clamps a wide intermediate back into the signed 32-bit range used for
// window coordinates.
int32_t clamp_i32(int64_t value);

}  // namespace zwc
