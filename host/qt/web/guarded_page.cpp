#include "qt/web/guarded_page.h"

#include <QColor>
#include <QDebug>

#include "qt/web/app_scheme.h"

namespace zwc::qt {

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  setBackgroundColor(Qt::transparent);
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
          });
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
