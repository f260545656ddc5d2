/*
 * Answers a panel's D-Bus calls about the tray menu from a list of items built once in the
 * constructor. Layout and property calls look an id up, keep the properties asked for and turn
 * them into Qt's variant types. Event calls meet in handle_event(), which puts the click callback
 * off to the event loop. Unknown ids get an error reply in single calls, while group calls skip
 * them or list them.
 */
#include "qt/sni/dbus_menu.h"

#include <QTimer>

namespace zwc::qt {

namespace {

const QString kUnknownId = QStringLiteral("com.canonical.dbusmenu.UnknownId");

QVariantMap to_variant_map(const DbusMenuProperties& properties) {
  QVariantMap map;
  for (const auto& [name, value] : properties) {
    const QString key = QString::fromStdString(name);
    if (const auto* text = std::get_if<std::string>(&value)) {
      map.insert(key, QString::fromStdString(*text));
    } else {
      // A value is either text or a bool; std::get would throw for anything else.
      map.insert(key, std::get<bool>(value));
    }
  }
  return map;
}

std::vector<std::string> to_names(const QStringList& names) {
  std::vector<std::string> out;
  for (const QString& name : names) out.push_back(name.toStdString());
  return out;
}

// The node comes without children; GetLayout() adds them for the root.
DbusMenuLayoutItem layout_node(int id, const DbusMenuProperties& properties,
                               const QStringList& names) {
  return {id, to_variant_map(select_dbus_menu_properties(properties, to_names(names))), {}};
}

}  // namespace

DbusMenu::DbusMenu(const std::vector<MenuEntry>& entries,
                   std::function<void(const std::string&)> on_click)
    : items_(dbus_menu_items(entries)), on_click_(std::move(on_click)) {}

bool DbusMenu::known(int id) const { return dbus_menu_properties(items_, id).has_value(); }

void DbusMenu::refuse_unknown(int id) {
  // An error can be sent only while a D-Bus call is being handled. Once it is sent, QtDBus drops
  // the slot's normal return value.
  if (calledFromDBus()) sendErrorReply(kUnknownId, QStringLiteral("no menu item %1").arg(id));
}

uint DbusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         DbusMenuLayoutItem& layout) {
  const auto properties = dbus_menu_properties(items_, parentId);
  if (!properties) {
    refuse_unknown(parentId);
    return revision_;
  }
  layout = layout_node(parentId, *properties, propertyNames);
  // Only the root has children; depth 0 asks for the node alone.
  if (parentId == kDbusMenuRootId && recursionDepth != 0) {
    for (const DbusMenuItem& item : items_) {
      layout.children.append(layout_node(item.id, item.properties, propertyNames));
    }
  }
  return revision_;
}

DbusMenuItemPropertiesList DbusMenu::GetGroupProperties(const QList<int>& ids,
                                                        const QStringList& propertyNames) {
  QList<int> wanted = ids;
  // No ids asks for every item.
  if (wanted.isEmpty()) {
    for (const DbusMenuItem& item : items_) wanted.append(item.id);
  }
  DbusMenuItemPropertiesList list;
  const auto names = to_names(propertyNames);
  for (int id : wanted) {
    // Ids that are not in the menu are left out of the answer without an error.
    if (const auto properties = dbus_menu_properties(items_, id)) {
      list.append({id, to_variant_map(select_dbus_menu_properties(*properties, names))});
    }
  }
  return list;
}

QDBusVariant DbusMenu::GetProperty(int id, const QString& name) {
  const auto properties = dbus_menu_properties(items_, id);
  const QVariantMap map = properties ? to_variant_map(*properties) : QVariantMap{};
  // An unknown id leaves the map empty, so it ends in the same error as a missing property.
  if (!map.contains(name)) {
    if (calledFromDBus()) {
      sendErrorReply(QDBusError::InvalidArgs,
                     QStringLiteral("menu item %1 has no property %2").arg(id).arg(name));
    }
    return {};
  }
  return QDBusVariant(map.value(name));
}

// Tells whether the id is known, not whether anything ran: a "hovered" event on a known item also
// returns true.
bool DbusMenu::handle_event(int id, const QString& event_id) {
  if (!known(id)) return false;
  const DbusMenuItem* item = find_dbus_menu_item(items_, id);
  // Panels also report "hovered", "opened" and "closed"; only a click acts.
  if (event_id == QLatin1String("clicked") && item && !item->entry_id.empty() && on_click_) {
    // The entry runs once the call has returned: "Quit" must not cut the answer off.
    QTimer::singleShot(0, this, [this, entry = item->entry_id] { on_click_(entry); });
  }
  return true;
}

void DbusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
  if (!handle_event(id, eventId)) refuse_unknown(id);
}

// An unknown id does not stop the group; the other events are still handled, and the ids that
// failed are returned.
QList<int> DbusMenu::EventGroup(const DbusMenuEventList& events) {
  QList<int> errors;
  for (const DbusMenuEvent& event : events) {
    if (!handle_event(event.id, event.event_id)) errors.append(event.id);
  }
  return errors;
}

bool DbusMenu::AboutToShow(int id) {
  if (!known(id)) refuse_unknown(id);
  // The menu never changes on opening.
  return false;
}

QList<int> DbusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
  for (int id : ids) {
    if (!known(id)) idErrors.append(id);
  }
  // Empty because no item needs an update before it is shown; unknown ids go out through idErrors.
  return {};
}

}  // namespace zwc::qt
