/*
 * Attaches nothing to the page and clears the engine's remote debugging variable.
 */
#include <QtGlobal>

#include "qt/hooks/page_hooks.h"

namespace zwc::qt {

void attach_page_hooks(QWebEnginePage*, QObject*) {}

void choose_devtools_endpoint() { qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING"); }

}  // namespace zwc::qt
