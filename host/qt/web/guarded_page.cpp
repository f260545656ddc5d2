#include "qt/web/guarded_page.h"

#include <QColor>
#include <QDebug>
#include <QTimer>
#include <algorithm>

#include "qt/web/app_scheme.h"

namespace zwc::qt {

namespace {

// The first reload follows a crash at once, nearly; a page that crashes
// again within a minute waits twice as long each time, up to half a minute.
constexpr int kFirstReloadMs = 200;
constexpr int kLongestReloadMs = 30000;
constexpr qint64 kCrashMemoryMs = 60000;

}  // namespace

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  setBackgroundColor(Qt::transparent);
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
          });
  connect(this, &QWebEnginePage::renderProcessTerminated, this, &GuardedPage::reload_after_crash);
}

void GuardedPage::reload_after_crash(RenderProcessTerminationStatus status, int code) {
  const bool recent = since_crash_.isValid() && since_crash_.elapsed() < kCrashMemoryMs;
  crash_delay_ms_ = recent ? std::min(crash_delay_ms_ * 2, kLongestReloadMs) : kFirstReloadMs;
  since_crash_.start();
  qWarning().noquote()
      << QStringLiteral("page: its process ended (status %1, code %2); loading it again in %3 ms")
             .arg(static_cast<int>(status))
             .arg(code)
             .arg(crash_delay_ms_);
  QTimer::singleShot(crash_delay_ms_, this, [this] { load(app_page_url()); });
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  return is_app_url(url);
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType) { return nullptr; }

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString& message, int line,
                                           const QString& source) {
  // Script errors of the face are worth seeing on a terminal; chatter is not.
  if (level != ErrorMessageLevel) return;
  qWarning().noquote() << QStringLiteral("page: %1:%2: %3").arg(source).arg(line).arg(message);
}

}  // namespace zwc::qt
