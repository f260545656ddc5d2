// The web engine's switches: the user's come first, then each of the host's
// (--disable-gpu, --single-process, --disable-audio-output, --num-raster-threads=1)
// that the user did not give as that switch, with whatever value.
#include "core/engine_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace zwc {
namespace {

constexpr const char* kAll =
    "--disable-gpu --single-process --disable-audio-output --num-raster-threads=1";

TEST(EngineFlags, AddsEachHostSwitchUnlessThatVerySwitchIsThere) {
  struct Case {
    const char* user;
    std::string flags;
  } cases[] = {
      {"", kAll},
      {"   ", kAll},
      {"--disable-gpu", kAll},
      {"--lang=de --disable-gpu",
       "--lang=de --disable-gpu --single-process --disable-audio-output --num-raster-threads=1"},
      {"\t--disable-gpu\n",
       "\t--disable-gpu\n --single-process --disable-audio-output --num-raster-threads=1"},
      {"--disable-gpu=1",
       "--disable-gpu=1 --single-process --disable-audio-output --num-raster-threads=1"},
      {"--single-process --disable-gpu --disable-audio-output --num-raster-threads=1",
       "--single-process --disable-gpu --disable-audio-output --num-raster-threads=1"},
      {"--single-process --lang=de",
       "--single-process --lang=de --disable-gpu --disable-audio-output --num-raster-threads=1"},
      // The user's own value of a switch the host also sets wins.
      {"--num-raster-threads=4",
       "--num-raster-threads=4 --disable-gpu --single-process --disable-audio-output"},
      {"--num-raster-threads",
       "--num-raster-threads --disable-gpu --single-process --disable-audio-output"},
      // Other switches that merely start with the same letters.
      {"--disable-gpu-compositing", std::string("--disable-gpu-compositing ") + kAll},
      {"--x=--disable-gpu", std::string("--x=--disable-gpu ") + kAll},
      {"--no-disable-gpu --single-process-x",
       std::string("--no-disable-gpu --single-process-x ") + kAll},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_flags(c.user), c.flags) << '"' << c.user << '"';
}

// A DevTools endpoint would hand the page, and every host command with it, to any local process.
TEST(EngineFlags, SwitchesThatOpenTheEngineToOtherProcessesAreDropped) {
  struct Case {
    const char* user;
    std::string flags;
  } cases[] = {
      {"--remote-debugging-port=9222", kAll},
      {"-remote-debugging-port=9222 --lang=de", std::string("--lang=de ") + kAll},
      {"--remote-debugging-pipe --remote-debugging-address=0.0.0.0 --remote-allow-origins=*", kAll},
      {"--lang=de --remote-debugging-port 9222", std::string("--lang=de 9222 ") + kAll},
      // Not the switch itself.
      {"--x=--remote-debugging-port=1", std::string("--x=--remote-debugging-port=1 ") + kAll},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_flags(c.user), c.flags) << '"' << c.user << '"';
}

}  // namespace
}  // namespace zwc
