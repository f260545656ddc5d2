// The web engine's switches: the user's come first, then each of the host's
// (--disable-gpu, --single-process) that the user did not
// give as that exact switch.
#include "core/engine_flags.h"

#include <gtest/gtest.h>

namespace zwc {
namespace {

constexpr const char* kAll = "--disable-gpu --single-process";

TEST(EngineFlags, AddsEachHostSwitchUnlessThatVerySwitchIsThere) {
  struct Case {
    const char* user;
    const char* flags;
  } cases[] = {
      {"", kAll},
      {"   ", kAll},
      {"--disable-gpu", kAll},
      {"--lang=de --disable-gpu", "--lang=de --disable-gpu --single-process"},
      {"\t--disable-gpu\n", "\t--disable-gpu\n --single-process"},
      {"--disable-gpu=1", "--disable-gpu=1 --single-process"},
      {"--single-process --disable-gpu", "--single-process --disable-gpu"},
      {"--single-process --lang=de", "--single-process --lang=de --disable-gpu"},
      // Other switches that merely start with the same letters.
      {"--disable-gpu-compositing", "--disable-gpu-compositing --disable-gpu --single-process"},
      {"--x=--disable-gpu", "--x=--disable-gpu --disable-gpu --single-process"},
      {"--no-disable-gpu --single-process-x",
       "--no-disable-gpu --single-process-x --disable-gpu --single-process"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_flags(c.user), c.flags) << '"' << c.user << '"';
}

}  // namespace
}  // namespace zwc
