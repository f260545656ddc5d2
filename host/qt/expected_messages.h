// Qt's messages, less the two that say, once each at start, that there is no
// OpenGL: the widget leaves OpenGL out on purpose (it draws in software), so
// on a user's terminal they would read as a fault.
#pragma once

namespace zwc::qt {

// Installs the filter in front of the current message handler.
void quiet_expected_messages();

}  // namespace zwc::qt
