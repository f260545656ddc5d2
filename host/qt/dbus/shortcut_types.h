// The D-Bus structures the two shortcut services speak: KDE's key sequence
// and the portal's shortcut, each read and written field by field.
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace zwc::qt {

// One key sequence as KDE's service passes it: (ai), four combined key
// codes, unused places 0.
struct KeySequenceArg {
  QList<int> keys;
};

// One shortcut as the portal's BindShortcuts takes it: (sa{sv}).
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const KeySequenceArg& sequence);
const QDBusArgument& operator>>(const QDBusArgument& argument, KeySequenceArg& sequence);
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Makes both known to QtDBus, with their lists; any number of calls.
void register_shortcut_types();

}  // namespace zwc::qt

Q_DECLARE_METATYPE(zwc::qt::KeySequenceArg)
Q_DECLARE_METATYPE(zwc::qt::PortalShortcut)
