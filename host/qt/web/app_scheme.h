// The packaged page's origin, zephalo://app, and the handler that serves the
// face from inside the executable.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace zwc::qt {

inline constexpr char kAppScheme[] = "zephalo";
inline constexpr char kAppHost[] = "app";

// Declares the scheme to the web engine; must run before QApplication exists.
void register_app_scheme();

// zephalo://app/index.html
QUrl app_page_url();

// True for addresses inside the packaged origin.
bool is_app_url(const QUrl& url);

// A page body with the content policy placed as the first element of its
// head, so it governs everything the document loads.
QByteArray with_content_policy(const QByteArray& html, const QByteArray& policy);

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace zwc::qt
