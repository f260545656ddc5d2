// The user's QT_SCALE_FACTOR, checked before the toolkit reads it. The web
// engine draws no factor below 1 (it lays the page out at 1 while the
// window shrinks: the card shows a quarter), zero or a negative factor
// leaves no window, and a factor that leaves the screen smaller than the
// card (100 on a full HD screen) puts the window off screen. Such a factor
// is ignored, with a line that says why; any other gives a whole card.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zwc {

inline constexpr const char* kScaleFactorVariable = "QT_SCALE_FACTOR";

// The smallest screen, in logical pixels, that holds the largest card with
// its margin when the list keeps one row.
inline constexpr double kMinLogicalScreenWidth = 480;
inline constexpr double kMinLogicalScreenHeight = 400;
// Without a known screen, the largest factor taken.
inline constexpr double kMaxScaleFactor = 8;

struct ScreenPixels {
  int width = 0;
  int height = 0;
};

// Why the value is ignored ("QT_SCALE_FACTOR=0.5 ignored: …"); nothing when
// it is taken. `screen`: the screen's size in device pixels, when known.
std::optional<std::string> scale_factor_refusal(std::string_view value,
                                                std::optional<ScreenPixels> screen);

}  // namespace zwc
