// The web engine's switches: the user's come first and --disable-gpu is added
// unless the user gave that exact switch.
#include "core/engine_flags.h"

#include <gtest/gtest.h>

namespace zwc {
namespace {

TEST(EngineFlags, AddsDisableGpuUnlessThatVerySwitchIsThere) {
  struct Case {
    const char* user;
    const char* flags;
  } cases[] = {
      {"", "--disable-gpu"},
      {"   ", "--disable-gpu"},
      {"--disable-gpu", "--disable-gpu"},
      {"--lang=de --disable-gpu", "--lang=de --disable-gpu"},
      {"\t--disable-gpu\n", "\t--disable-gpu\n"},
      {"--disable-gpu=1", "--disable-gpu=1"},
      // Other switches that merely start with the same letters.
      {"--disable-gpu-compositing", "--disable-gpu-compositing --disable-gpu"},
      {"--disable-gpu-rasterization --lang=de",
       "--disable-gpu-rasterization --lang=de --disable-gpu"},
      {"--x=--disable-gpu", "--x=--disable-gpu --disable-gpu"},
      {"--no-disable-gpu", "--no-disable-gpu --disable-gpu"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_flags(c.user), c.flags) << '"' << c.user << '"';
}

}  // namespace
}  // namespace zwc
