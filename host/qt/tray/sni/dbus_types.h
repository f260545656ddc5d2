// The structured D-Bus values of the tray's two interfaces, with their
// marshalling: StatusNotifierItem's icon pixmaps and tooltip, dbusmenu's
// layout nodes, item properties and events.
#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace zwc::qt {

// (iiay): width, height and ARGB32 pixels in network byte order.
struct SniPixmap {
  int width = 0;
  int height = 0;
  QByteArray bytes;
};
using SniPixmapList = QList<SniPixmap>;

// (sa(iiay)ss): icon name, icon pixmaps, title and the text under it.
struct SniToolTip {
  QString icon_name;
  SniPixmapList icon_pixmaps;
  QString title;
  QString text;
};

// (ia{sv}av): an item, its properties and its children, each a variant
// holding a node of the same shape.
struct DbusMenuLayoutItem {
  int id = 0;
  QVariantMap properties;
  QList<DbusMenuLayoutItem> children;
};

// (ia{sv}): an item's properties.
struct DbusMenuItemProperties {
  int id = 0;
  QVariantMap properties;
};
using DbusMenuItemPropertiesList = QList<DbusMenuItemProperties>;

// (ias): the names of properties an item lost.
struct DbusMenuItemPropertyNames {
  int id = 0;
  QStringList names;
};
using DbusMenuItemPropertyNamesList = QList<DbusMenuItemPropertyNames>;

// (isvu): one event of EventGroup.
struct DbusMenuEvent {
  int id = 0;
  QString event_id;
  QDBusVariant data;
  uint timestamp = 0;
};
using DbusMenuEventList = QList<DbusMenuEvent>;

// Makes the types above known to QtDBus; before any object using them is exported.
void register_tray_dbus_types();

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value);
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuLayoutItem& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuLayoutItem& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuItemProperties& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuItemProperties& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuItemPropertyNames& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuItemPropertyNames& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DbusMenuEvent& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DbusMenuEvent& value);

}  // namespace zwc::qt

Q_DECLARE_METATYPE(zwc::qt::SniPixmap)
Q_DECLARE_METATYPE(zwc::qt::SniToolTip)
Q_DECLARE_METATYPE(zwc::qt::DbusMenuLayoutItem)
Q_DECLARE_METATYPE(zwc::qt::DbusMenuItemProperties)
Q_DECLARE_METATYPE(zwc::qt::DbusMenuItemPropertyNames)
Q_DECLARE_METATYPE(zwc::qt::DbusMenuEvent)
