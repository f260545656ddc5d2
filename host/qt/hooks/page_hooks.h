// What a build attaches to the page once the widget is set up. The widget
// that ships attaches nothing (no_page_hooks.cpp); the build the end-to-end
// tests run links the remote control of test_hooks.cpp in its place, so the
// shipped executable holds no trace of it.
#pragma once

class QObject;
class QWebEnginePage;

namespace zwc::qt {

void attach_page_hooks(QWebEnginePage* page, QObject* owner);

// Before the web engine starts: whether it offers the DevTools protocol. The
// shipped widget never does, whatever QTWEBENGINE_REMOTE_DEBUGGING says; the
// test build does on 127.0.0.1 at the port ZWC_TEST_DEVTOOLS names, and only
// then.
void choose_devtools_endpoint();

}  // namespace zwc::qt
