// The session bus connection that the tray item and the hotkey services use.
//
// The bus drops a client for good when it breaks the bus's rules (a message
// over the size limit, say), and a restarted bus forgets every client. Qt's
// own connection stays dead then; this one is replaced by a fresh connection,
// tried again with growing pauses while the bus is away, and the services
// hear `reconnected` to export and register again on it.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace zwc::qt {

class SessionBus : public QObject {
  Q_OBJECT

 public:
  static SessionBus& instance();

  // The connection in use now; not connected without a session bus.
  QDBusConnection connection() const { return connection_; }

 Q_SIGNALS:
  // A fresh connection replaced one the bus dropped.
  void reconnected();

 private Q_SLOTS:
  void on_disconnected();

 private:
  SessionBus();
  void watch();
  void try_connect();

  QDBusConnection connection_;
  QTimer retry_;
  int generation_ = 0;
  int pause_ms_ = 0;
};

}  // namespace zwc::qt
