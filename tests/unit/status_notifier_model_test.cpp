/*
 * Checks the pure helpers behind the tray item: splitting the tooltip into title and body, laying
 * out icon pixels as bytes, and building the service name.
 */
#include "freedesktop/status_notifier_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zwc {
namespace {

// Only the first line feed splits. Later ones stay in the body, and a trailing one leaves it
// empty.
TEST(StatusNotifierModel, SplitsTheTooltipAfterItsFirstLine) {
  const std::vector<std::pair<std::string, StatusNotifierToolTip>> cases = {
      {"Zephalo World Clock", {"Zephalo World Clock", ""}},
      {"Zephalo World Clock\nLondon 2:05 PM\nTokyo 11:05 PM",
       {"Zephalo World Clock", "London 2:05 PM\nTokyo 11:05 PM"}},
      {"Zephalo World Clock\n", {"Zephalo World Clock", ""}},
      {"", {"", ""}},
  };
  for (const auto& [tooltip, split] : cases) EXPECT_EQ(split_tray_tooltip(tooltip), split);
}

TEST(StatusNotifierModel, WritesPixelsAlphaFirstInNetworkOrder) {
  // 0x80FF0010 must come out as 80 FF 00 10 whatever the machine's byte order. The leading 0xAA
  // shows that the function appends.
  const uint32_t pixels[] = {0x80FF0010u, 0x00000000u, 0xFF123456u};
  std::vector<uint8_t> out{0xAA};
  append_argb_big_endian(out, pixels, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xAA, 0x80, 0xFF, 0x00, 0x10, 0, 0, 0, 0, 0xFF, 0x12, 0x34,
                                       0x56}));
}

TEST(StatusNotifierModel, NamesTheServiceAfterProcessAndNumber) {
  EXPECT_EQ(status_notifier_service_name(4242, 1), "org.kde.StatusNotifierItem-4242-1");
}

}  // namespace
}  // namespace zwc
