// A D-Bus structure written or read field by field, in order: the one shape
// of every structure the widget speaks on the bus (the tray's, the
// shortcut services').
#pragma once

#include <QDBusArgument>

namespace zwc::qt {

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

}  // namespace zwc::qt
