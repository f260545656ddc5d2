// The web engine's switches: whatever the user asked for, plus the host's own.
#pragma once

#include <string>
#include <string_view>

namespace zwc {

// The host's one switch: a small always-running widget needs no GPU process.
inline constexpr std::string_view kDisableGpu = "--disable-gpu";

// The user's switches (from QTWEBENGINE_CHROMIUM_FLAGS) followed by
// --disable-gpu, unless the user gave that very switch already. Switches are
// compared whole: --disable-gpu-compositing is another switch.
std::string engine_flags(std::string_view user_flags);

}  // namespace zwc
