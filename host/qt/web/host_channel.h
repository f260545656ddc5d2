// The object the page reaches through Qt WebChannel as
// `channel.objects.zephaloHost`: commands in, events out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "platform/result.h"

class QWebEnginePage;

namespace zwc::qt {

// Runs one command: its name and its JSON argument text in, the JSON answer
// text or a rejection message out.
using CommandHandler =
    std::function<Result<std::string>(const std::string& name, const std::string& args_json)>;

class HostChannel : public QObject {
  Q_OBJECT
 public:
  // Only calls made while `page` shows the packaged face are answered.
  HostChannel(QWebEnginePage* page, QObject* parent = nullptr);

  void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

  // Answers with the envelope {"ok":true,"value":…} or {"ok":false,"error":"…"}.
  Q_INVOKABLE QString invoke(const QString& name, const QString& args_json);

  // Delivers an event with a JSON payload text to the page's listeners.
  void send_event(const QString& name, const QString& payload_json);

  // The desktop's look as last reported (JSON text), empty while unknown; the
  // page asks for it once its channel is up, and hears of every later change.
  Q_INVOKABLE QString desktopSettings() const;
  void set_desktop_settings(const QString& look_json);

  // A notice for the card (JSON text), empty when there is none; like the
  // desktop's look, asked for once the channel is up and sent on when set.
  Q_INVOKABLE QString notice() const;
  void set_notice(const QString& notice_json);

 Q_SIGNALS:
  void hostEvent(const QString& name, const QString& payload_json);

 private:
  QPointer<QWebEnginePage> page_;
  CommandHandler handler_;
  QString desktop_settings_;
  QString notice_;
};

}  // namespace zwc::qt
