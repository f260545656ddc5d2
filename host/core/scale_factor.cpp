/*
 * Parses the whole value as a number, then tests it against the screen, or against a fixed cap
 * when no screen is known; the first failed test gives the reason.
 */
#include "core/scale_factor.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/log_format.h"

namespace zwc {

std::optional<std::string> scale_factor_refusal(std::string_view value,
                                                std::optional<ScreenPixels> screen) {
  const std::string prefix =
      std::string(kScaleFactorVariable) + "=" + std::string(value) + " ignored: ";
  double factor = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
  // Text left over, as in "2x", is refused. NaN parses, and would pass each comparison below.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      !std::isfinite(factor)) {
    return prefix + "not a number";
  }
  if (factor < 1) return prefix + "the web engine draws no scale below 1";
  // Taken whatever the screen's size.
  if (factor == 1) return std::nullopt;
  if (!screen) {
    if (factor > kMaxScaleFactor) return prefix + "larger than " + format_number(kMaxScaleFactor);
    return std::nullopt;
  }
  // 1920 x 1080 at 3 gives 640 x 360, refused for its height; at 2.5 it gives 768 x 432, which
  // passes.
  const double width = screen->width / factor;
  const double height = screen->height / factor;
  if (width < kMinLogicalScreenWidth || height < kMinLogicalScreenHeight) {
    return prefix + "it leaves the screen " + format_number(std::floor(width)) + " x " +
           format_number(std::floor(height)) + " pixels, too small for the card";
  }
  return std::nullopt;
}

}  // namespace zwc
