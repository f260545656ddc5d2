// The face's web page: it never leaves the packaged origin, never opens
// another window and gets no device or download permission. Links to the
// companion website go through the host's own command instead. A page whose
// process crashed or was killed is loaded again, sooner after a first crash
// than after one that follows it closely.
#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

namespace zwc::qt {

class GuardedPage : public QWebEnginePage {
  Q_OBJECT
 public:
  explicit GuardedPage(QWebEngineProfile* profile, QObject* parent = nullptr);

 private:
  void reload_after_crash(RenderProcessTerminationStatus status, int code);

  QElapsedTimer since_crash_;
  int crash_delay_ms_ = 0;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;
};

}  // namespace zwc::qt
