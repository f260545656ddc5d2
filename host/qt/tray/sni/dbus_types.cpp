/*
 * Marshals the tray's structured values to and from D-Bus. Flat structs pass through
 * write_structure and read_structure with their fields in wire order, so each pair of operators
 * must list the same fields in the same sequence. Layout nodes are recursive and are written and
 * read by hand. The operators work inside QtDBus only once register_tray_dbus_types has run.
 */
#include "qt/tray/sni/dbus_types.h"

#include <QDBusMetaType>

#include "qt/dbus/dbus_structure.h"

namespace zwc::qt {

// The list types are registered besides their elements because QtDBus looks up a marshaller by the
// exact metatype, and a list is a type of its own.
void register_tray_dbus_types() {
  qDBusRegisterMetaType<SniPixmap>();
  qDBusRegisterMetaType<SniPixmapList>();
  qDBusRegisterMetaType<SniToolTip>();
  qDBusRegisterMetaType<DbusMenuLayoutItem>();
  qDBusRegisterMetaType<DbusMenuItemProperties>();
  qDBusRegisterMetaType<DbusMenuItemPropertiesList>();
  qDBusRegisterMetaType<DbusMenuItemPropertyNames>();
  qDBusRegisterMetaType<DbusMenuItemPropertyNamesList>();
  qDBusRegisterMetaType<DbusMenuEvent>();
  qDBusRegisterMetaType<DbusMenuEventList>();
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value) {
  return write_structure(arg, value.width, value.height, value.bytes);
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value) {
  return read_structure(arg, value.width, value.height, value.bytes);
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value) {
  return write_structure(arg, value.icon_name, value.icon_pixmaps, value.title, value.text);
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value) {
  return read_structure(arg, value.icon_name, value.icon_pixmaps, value.title, value.text);
}

QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuLayoutItem& value) {
  arg.beginStructure();
  arg << value.id << value.properties;
  // The element type is given as a variant, so a leaf without children still sends a typed empty
  // array.
  arg.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const DbusMenuLayoutItem& child : value.children) {
    // Marshalling the wrapped child enters this operator again, so a whole subtree goes out depth
    // first.
    arg << QDBusVariant(QVariant::fromValue(child));
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuLayoutItem& value) {
  arg.beginStructure();
  arg >> value.id >> value.properties;
  // Children are appended below, so a reused value would otherwise keep its old ones.
  value.children.clear();
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    // The cast runs this operator on the nested node, one level of recursion per menu level.
    value.children.append(qdbus_cast<DbusMenuLayoutItem>(child.variant()));
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuItemProperties& value) {
  return write_structure(arg, value.id, value.properties);
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuItemProperties& value) {
  return read_structure(arg, value.id, value.properties);
}

QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuItemPropertyNames& value) {
  return write_structure(arg, value.id, value.names);
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuItemPropertyNames& value) {
  return read_structure(arg, value.id, value.names);
}

QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuEvent& value) {
  return write_structure(arg, value.id, value.event_id, value.data, value.timestamp);
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuEvent& value) {
  return read_structure(arg, value.id, value.event_id, value.data, value.timestamp);
}

}  // namespace zwc::qt
