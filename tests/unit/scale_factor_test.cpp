/*
 * Checks which values of QT_SCALE_FACTOR are accepted and the exact message for each refusal.
 */
#include "core/scale_factor.h"

#include <gtest/gtest.h>

namespace zwc {
namespace {

TEST(ScaleFactor, OnlyAFactorThatLeavesRoomForAWholeCardIsTaken) {
  const ScreenPixels full_hd{1920, 1080};
  struct Case {
    const char* value;
    std::optional<ScreenPixels> screen;
    const char* refusal;  // null: taken
  } cases[] = {
      {"1", full_hd, nullptr},
      {"1.5", full_hd, nullptr},
      {"2", full_hd, nullptr},
      {"2", std::nullopt, nullptr},
      {"1", ScreenPixels{640, 480}, nullptr},
      {"0.5", full_hd, "QT_SCALE_FACTOR=0.5 ignored: the web engine draws no scale below 1"},
      {"0", full_hd, "QT_SCALE_FACTOR=0 ignored: the web engine draws no scale below 1"},
      {"-3", full_hd, "QT_SCALE_FACTOR=-3 ignored: the web engine draws no scale below 1"},
      {"100", full_hd,
       "QT_SCALE_FACTOR=100 ignored: it leaves the screen 19 x 10 pixels, too small for the card"},
      {"3", full_hd,
       "QT_SCALE_FACTOR=3 ignored: it leaves the screen 640 x 360 pixels, too small for the card"},
      {"100", std::nullopt, "QT_SCALE_FACTOR=100 ignored: larger than 8"},
      {"", full_hd, "QT_SCALE_FACTOR= ignored: not a number"},
      {"abc", full_hd, "QT_SCALE_FACTOR=abc ignored: not a number"},
      {"2x", full_hd, "QT_SCALE_FACTOR=2x ignored: not a number"},
      {"nan", full_hd, "QT_SCALE_FACTOR=nan ignored: not a number"},
      {"inf", full_hd, "QT_SCALE_FACTOR=inf ignored: not a number"},
  };
  for (const Case& c : cases) {
    const auto refusal = scale_factor_refusal(c.value, c.screen);
    if (c.refusal) {
      EXPECT_EQ(refusal.value_or("(taken)"), c.refusal) << c.value;
    } else {
      EXPECT_FALSE(refusal) << c.value << ": " << refusal.value_or("");
    }
  }
}

}  // namespace
}  // namespace zwc
