// The web engine's switches: whatever the user asked for, plus the host's own.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zwc {

// The host's switches. The page is the widget's own packaged content and
// never leaves it, so the engine runs light:
// - no GPU process: a small always-running widget draws fine in software;
// - one process: the page runs inside the host instead of in a renderer
//   behind two zygotes, which halves the memory and shortens the start
//   (it gives up the renderer's isolation, which guards against web content
//   the widget never loads);
// - no audio output: the card makes no sound, and the engine would otherwise
//   connect to the desktop's sound server at every start and hold that
//   connection, with a thread of its own, for as long as the widget runs;
// - one raster thread: the card's frames are a few small tiles, and four
//   workers each woke for a share of them at every minute's redraw (some 20
//   of the 90 wake-ups a redraw costs). Dragging the scrubber, the heaviest
//   drawing the card does, still ran at 60 frames a second on one thread, on
//   a fifth less CPU than on four.
//
// Tried and left out. Most of the engine's memory is its own code
// (libQt6WebEngineCore, about 97 MiB resident); the heaps that switches can
// shrink hold about 32 MiB. V8's lite mode (--js-flags=--lite-mode) saved
// about 2.5 MiB, but the page's script ran 3 to 4 times slower where it works
// hardest (the first planning search took 43 ms instead of 15) and a refresh
// of the rows 0.17 ms instead of 0.10, CPU paid at every tick. Chromium's
// low-end-device mode saved about 2 MiB, a 1 MiB young generation
// (--max-semi-space-size=1) about 1 MiB for more frequent collections.
inline constexpr std::string_view kDisableGpu = "--disable-gpu";
inline constexpr std::string_view kSingleProcess = "--single-process";
inline constexpr std::string_view kNoAudio = "--disable-audio-output";
inline constexpr std::string_view kOneRasterThread = "--num-raster-threads=1";
inline constexpr std::array<std::string_view, 4> kHostSwitches = {kDisableGpu, kSingleProcess,
                                                                  kNoAudio, kOneRasterThread};

// The user's switches (from QTWEBENGINE_CHROMIUM_FLAGS) followed by each of
// the host's that the user did not give already. Switches are compared by
// their whole name: --disable-gpu-compositing is another switch than
// --disable-gpu, and a user's --num-raster-threads=4 is kept instead of the
// host's value.
// Switches that open the engine to another process (a DevTools port, pipe or
// socket) are dropped: every local user can reach a loopback port, and the
// DevTools protocol drives the page and through it every host command.
std::string engine_flags(std::string_view user_flags);

// The same switches removed from a list: "--remote-debugging-port=9222",
// "-remote-debugging-pipe" and their kin, "--remote-allow-origins".
std::string without_remote_debugging(std::string_view flags);

}  // namespace zwc
