// What the process settles before Qt and the web engine start: both read
// the environment once, when they start, and Qt takes the launcher's startup
// identity out of it for its own first window.
#pragma once

#include <string>

namespace zwc::qt {

// Fewer malloc arenas, the user's own environment kept aside, X11 where an X
// server answers, no unusable QT_SCALE_FACTOR; answers the launcher's startup
// identity for this launch, empty when it gave none or an unusable one.
std::string prepare_process();

// The engine's switches, its use of OpenGL, and the scheme the face is
// served from (which must be known before the engine starts).
void prepare_engine();

// The application's names for the desktop, and that hiding its last window
// never ends it; right after the application is made.
void name_application();

}  // namespace zwc::qt
