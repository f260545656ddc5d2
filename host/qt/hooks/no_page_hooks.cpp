/*
 * Gives attach_page_hooks an empty body, so the page stays untouched.
 */
#include "qt/hooks/page_hooks.h"

namespace zwc::qt {

void attach_page_hooks(QWebEnginePage*, QObject*) {}

}  // namespace zwc::qt
