/*
 * Streams the shortcut structures through the shared structure helpers; each write and read pair
 * must name the same fields in the same order, since D-Bus carries no field names.
 */
#include "qt/dbus/shortcut_types.h"

#include <QDBusMetaType>

#include "qt/dbus/dbus_structure.h"

namespace zwc::qt {
QDBusArgument& operator<<(QDBusArgument& argument, const KeySequenceArg& sequence) {
  // The list goes out at whatever length it has; nothing here pads it to four.
  return write_structure(argument, sequence.keys);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, KeySequenceArg& sequence) {
  return read_structure(argument, sequence.keys);
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  return write_structure(argument, shortcut.id, shortcut.properties);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  return read_structure(argument, shortcut.id, shortcut.properties);
}

void register_shortcut_types() {
  qDBusRegisterMetaType<KeySequenceArg>();
  // A list is a meta type of its own, so registering the element alone would not let QtDBus
  // marshal it.
  qDBusRegisterMetaType<QList<KeySequenceArg>>();
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
}

}  // namespace zwc::qt
