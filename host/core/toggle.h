// The one routine behind the tray icon, the tray menu, the hotkey and a
// second launch.
#pragma once

#include "core/app.h"

namespace zwc {

// Without force_show: hides a visible window, shows and focuses any other
// (a failed visibility query counts as hidden). With force_show: only ever
// shows and focuses.
void toggle_window(App& app, bool force_show);

}  // namespace zwc
