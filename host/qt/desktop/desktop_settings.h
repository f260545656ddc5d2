// Reads the desktop's colour scheme, contrast and animation settings from the
// freedesktop Settings portal on the session bus and follows their changes.
// Without a session bus or a portal nothing is ever reported, and the page
// keeps to the web engine's own media queries.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <vector>

#include "platform/desktop_settings.h"

namespace zwc::qt {

class PortalDesktopSettings : public QObject, public zwc::DesktopSettings {
  Q_OBJECT
 public:
  explicit PortalDesktopSettings(QObject* parent = nullptr);

  // Subscribes to changes, then asks for the current values of `keys`; the
  // handler hears of every value read and of every change the portal reports.
  void start(std::vector<DesktopSettingKey> keys, DesktopSettingHandler handler) override;

 public Q_SLOTS:
  // The portal's SettingChanged(namespace, key, value) signal.
  void on_setting_changed(const QDBusMessage& message);

 private:
  void read(const DesktopSettingKey& setting);
  void take(const QString& space, const QString& key, const QVariant& value);

  DesktopSettingHandler handler_;
};

}  // namespace zwc::qt
