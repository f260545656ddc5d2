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
//   the widget never loads).
inline constexpr std::string_view kDisableGpu = "--disable-gpu";
inline constexpr std::string_view kSingleProcess = "--single-process";
inline constexpr std::array<std::string_view, 2> kHostSwitches = {kDisableGpu, kSingleProcess};

// The user's switches (from QTWEBENGINE_CHROMIUM_FLAGS) followed by each of
// the host's that the user did not give already. Switches are compared whole:
// --disable-gpu-compositing is another switch than --disable-gpu.
std::string engine_flags(std::string_view user_flags);

}  // namespace zwc
