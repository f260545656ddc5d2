#include "qt/desktop/desktop_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace zwc::qt {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Read answers a variant inside a variant; the change signal one.
DesktopSettingValue portal_value(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  switch (value.metaType().id()) {
    case QMetaType::UInt:
      return static_cast<uint32_t>(value.toUInt());
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Double:
      return value.toDouble();
    default:
      return std::monostate{};
  }
}

}  // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent) : QObject(parent) {}

void PortalDesktopSettings::start(std::vector<DesktopSettingKey> keys,
                                  DesktopSettingHandler handler) {
  handler_ = std::move(handler);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // A slot taking the whole message: QtDBus matches it to any signature.
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
              SLOT(on_setting_changed(QDBusMessage)));
  for (const DesktopSettingKey& setting : keys) read(setting);
}

void PortalDesktopSettings::read(const DesktopSettingKey& setting) {
  // Read rather than ReadOne: every version of the portal has it.
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  const QString space = QString::fromStdString(setting.space);
  const QString key = QString::fromStdString(setting.key);
  call << space << key;
  auto* watcher =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, space, key](QDBusPendingCallWatcher* finished) {
            // An unknown setting or a missing portal answers with an error: nothing to take.
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            if (!reply.isError()) take(space, key, reply.argumentAt(0));
            finished->deleteLater();
          });
}

void PortalDesktopSettings::on_setting_changed(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() != 3) return;
  take(args.at(0).toString(), args.at(1).toString(), args.at(2));
}

void PortalDesktopSettings::take(const QString& space, const QString& key, const QVariant& value) {
  if (handler_) handler_(space.toStdString(), key.toStdString(), portal_value(value));
}

}  // namespace zwc::qt
