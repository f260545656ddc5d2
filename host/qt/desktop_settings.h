// Reads the desktop's colour scheme, contrast and animation settings from the
// freedesktop Settings portal on the session bus and follows their changes.
// Without a session bus or a portal nothing is ever reported, and the page
// keeps to the web engine's own media queries.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "core/desktop_look.h"

class QDBusPendingCallWatcher;

namespace zwc::qt {

class DesktopSettings : public QObject {
  Q_OBJECT
 public:
  explicit DesktopSettings(QObject* parent = nullptr);

  // Subscribes to changes, then asks for the current values.
  void start();

 Q_SIGNALS:
  // The whole known look as JSON text, each time any part of it changes.
  void changed(const QString& look_json);

 public Q_SLOTS:
  // The portal's SettingChanged(namespace, key, value) signal.
  void on_setting_changed(const QDBusMessage& message);

 private:
  void read(const PortalKey& setting);
  void take(const QString& space, const QString& key, const QVariant& value);

  DesktopLook look_;
};

}  // namespace zwc::qt
