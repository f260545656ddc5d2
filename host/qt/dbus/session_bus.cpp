#include "qt/dbus/session_bus.h"

#include <algorithm>
#include <cstdio>

namespace zwc::qt {

namespace {

// libdbus tells its client of a lost connection with this signal, made up
// locally: it never travels over the bus.
const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");
constexpr int kFirstPauseMs = 500;
constexpr int kLongestPauseMs = 30000;

}  // namespace

SessionBus& SessionBus::instance() {
  static SessionBus* bus = new SessionBus();  // lives as long as the process
  return *bus;
}

SessionBus::SessionBus() : connection_(QDBusConnection::sessionBus()) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &SessionBus::try_connect);
  // Without a bus at start there is nothing to lose, and nothing to retry.
  if (connection_.isConnected()) watch();
}

void SessionBus::watch() {
  connection_.connect(QString(), kLocalPath, kLocalInterface, QStringLiteral("Disconnected"), this,
                      SLOT(on_disconnected()));
}

void SessionBus::on_disconnected() {
  if (retry_.isActive()) return;
  std::fprintf(stderr, "the session bus dropped the connection; connecting again\n");
  pause_ms_ = kFirstPauseMs;
  // Once the loss has been dealt with by everyone holding the old connection.
  retry_.start(0);
}

void SessionBus::try_connect() {
  const QString name = QStringLiteral("zwc-session-%1").arg(++generation_);
  QDBusConnection fresh = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  if (!fresh.isConnected()) {
    QDBusConnection::disconnectFromBus(name);
    retry_.start(pause_ms_);
    pause_ms_ = std::min(pause_ms_ * 2, kLongestPauseMs);
    return;
  }
  const QString old = connection_.name();
  connection_ = fresh;
  watch();
  Q_EMIT reconnected();
  // Qt's default connection keeps its name for good; earlier fresh ones go
  // once nobody uses them.
  if (old != QDBusConnection::sessionBus().name()) QDBusConnection::disconnectFromBus(old);
}

}  // namespace zwc::qt
