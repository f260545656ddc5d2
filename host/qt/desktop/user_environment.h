// The environment the user started the widget with. The widget changes its
// own for Qt and the web engine (platform, engine flags); programs it starts
// for the user, such as the browser, get the user's as it was.
#pragma once

#include <QProcessEnvironment>

namespace zwc::qt {

// Takes the copy and sets the widget's own mask; called first thing in
// main, before anything changes either.
void capture_user_environment();

// The mask the user started the widget with.
mode_t user_umask();

// The copy, without this launch's own startup identity (it was the widget's
// and is used up). Before capture: the current environment.
QProcessEnvironment user_environment();

}  // namespace zwc::qt
