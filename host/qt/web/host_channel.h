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

 Q_SIGNALS:
  void hostEvent(const QString& name, const QString& payload_json);

 private:
  QPointer<QWebEnginePage> page_;
  CommandHandler handler_;
};

}  // namespace zwc::qt
