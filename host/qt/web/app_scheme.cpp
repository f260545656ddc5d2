/*
 * Serves the bundled face under its own scheme. Once the scheme is registered and the page address
 * loaded, each request reaches requestStarted, which checks origin and method, looks the path up
 * in the bundle and replies from memory. HTML gets the content policy inserted on the way; other
 * assets go out unchanged.
 */
#include "qt/web/app_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "bundle/face_bundle.h"

namespace zwc::qt {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure and local: web storage, fonts and the async clipboard behave as on
  // a trusted origin, and the origin is the same on every run so the face's
  // settings persist.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl app_page_url() {
  QUrl url;
  url.setScheme(kAppScheme);
  url.setHost(kAppHost);
  url.setPath("/index.html");
  return url;
}

// The path is not looked at, but an explicit port or a user name makes the address foreign.
bool is_app_url(const QUrl& url) {
  return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost) &&
         url.port() == -1 && url.userInfo().isEmpty();
}

QByteArray with_content_policy(const QByteArray& html, const QByteArray& policy) {
  QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  // Escaping keeps a double quote in the policy from ending the content attribute early.
  meta += QString::fromUtf8(policy).toHtmlEscaped().toUtf8() + "\">";
  // The lowercase copy has the same length, so its index fits html. In "<html><head><title>" head
  // is 6 and open_end 11, so the policy goes in at 12.
  const int head = html.toLower().indexOf("<head");
  const int open_end = head < 0 ? -1 : html.indexOf('>', head);
  if (open_end < 0) return meta + html;
  QByteArray out = html;
  out.insert(open_end + 1, meta);
  return out;
}

namespace {

bool is_page(std::string_view content_type) {
  // Parameters are cut off: "text/html; charset=utf-8" still counts as a page.
  return content_type.substr(0, content_type.find(';')) == "text/html";
}

}  // namespace

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (!is_app_url(url)) return job->fail(QWebEngineUrlRequestJob::RequestDenied);
  const QByteArray method = job->requestMethod();
  if (method != "GET" && method != "HEAD") return job->fail(QWebEngineUrlRequestJob::RequestDenied);

  const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
  const auto asset = load_bundled(std::string_view(path.constData(), path.size()));
  if (!asset) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);

  QByteArray body(asset->body.data(), static_cast<qsizetype>(asset->body.size()));
  if (is_page(asset->content_type)) {
    const std::string_view policy = content_security_policy();
    body = with_content_policy(body, QByteArray(policy.data(), policy.size()));
  }
  // The reply reads from the buffer after this function returns; as the job's child it lives until
  // the job is deleted.
  auto* buffer = new QBuffer(job);
  buffer->setData(body);
  job->reply(QByteArray::fromStdString(asset->content_type), buffer);
}

}  // namespace zwc::qt
