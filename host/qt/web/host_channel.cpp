/*
 * Takes commands from the page to the installed handler and returns the outcome as a JSON
 * envelope, while events and two stored JSON texts travel the other way. The methods the page
 * calls answer only while the page's current URL is an app URL. The host must install a handler
 * before commands can succeed.
 */
#include "qt/web/host_channel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <exception>

#include "qt/web/app_scheme.h"

namespace zwc::qt {

namespace {

QString rejection(const QString& message) {
  const QJsonObject envelope{{"ok", false}, {"error", message}};
  return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

QString answer(const std::string& value_json) {
  // The value is already JSON text from the command; it is spliced in as is.
  return QStringLiteral("{\"ok\":true,\"value\":") + QString::fromStdString(value_json) +
         QLatin1Char('}');
}

}  // namespace

HostChannel::HostChannel(QWebEnginePage* page, QObject* parent) : QObject(parent), page_(page) {}

QString HostChannel::invoke(const QString& name, const QString& args_json) {
  // The pointer turns null once the page is destroyed, so it is tested before url(); the URL is
  // read on every call because it can change between calls.
  if (!page_ || !is_app_url(page_->url())) return rejection("command refused for this page");
  if (!handler_) return rejection("the host is not ready");
  try {
    const Result<std::string> result = handler_(name.toStdString(), args_json.toStdString());
    if (!result) return rejection(QString::fromStdString(result.error()));
    // An empty answer would leave nothing after "value": and break the envelope, so it becomes
    // {"ok":true,"value":null}.
    return answer(result.value().empty() ? std::string("null") : result.value());
  } catch (const std::exception& error) {
    // Nothing may unwind through the channel's dispatch; the page gets a rejection.
    return rejection(QStringLiteral("internal error: ") + QString::fromUtf8(error.what()));
  }
}

void HostChannel::send_event(const QString& name, const QString& payload_json) {
  Q_EMIT hostEvent(name, payload_json);
}

QString HostChannel::desktopSettings() const {
  if (!page_ || !is_app_url(page_->url())) return {};
  return desktop_settings_;
}

void HostChannel::set_desktop_settings(const QString& look_json) {
  // Stored before the event goes out, so a listener that calls desktopSettings() in response reads
  // the new text.
  desktop_settings_ = look_json;
  send_event(QStringLiteral("desktop:settings"), look_json);
}

QString HostChannel::notice() const {
  if (!page_ || !is_app_url(page_->url())) return {};
  return notice_;
}

void HostChannel::set_notice(const QString& notice_json) {
  notice_ = notice_json;
  send_event(QStringLiteral("notice"), notice_json);
}

}  // namespace zwc::qt
