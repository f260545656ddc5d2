// What a build attaches to the page once the widget is set up. The widget
// that ships attaches nothing (no_page_hooks.cpp); the build the end-to-end
// tests run links the remote control of test_hooks.cpp in its place, so the
// shipped executable holds no trace of it.
#pragma once

class QObject;
class QWebEnginePage;

namespace zwc::qt {

void attach_page_hooks(QWebEnginePage* page, QObject* owner);

}  // namespace zwc::qt
