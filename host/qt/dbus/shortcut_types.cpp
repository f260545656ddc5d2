#include "qt/dbus/shortcut_types.h"

#include <QDBusMetaType>

namespace zwc::qt {
namespace {

// A structure's fields in order, one way or the other.
template <typename... Fields>
QDBusArgument& write_structure(QDBusArgument& argument, const Fields&... fields) {
  argument.beginStructure();
  (argument << ... << fields);
  argument.endStructure();
  return argument;
}

template <typename... Fields>
const QDBusArgument& read_structure(const QDBusArgument& argument, Fields&... fields) {
  argument.beginStructure();
  (argument >> ... >> fields);
  argument.endStructure();
  return argument;
}

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const KeySequenceArg& sequence) {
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
  qDBusRegisterMetaType<QList<KeySequenceArg>>();
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
}

}  // namespace zwc::qt
