/*
 * Serves the tray menu to panels over D-Bus, with labels that can be replaced while it runs. Calls
 * that take lists first check their length with refuse_long(), then work on items_ through the
 * shared menu-model functions. Events are turned into an outcome, which names the entries to run
 * and the unknown ids, and run_later() starts those entries from the event loop. relabel() swaps
 * the items and raises the revision that GetLayout() returns, so a panel can tell an old layout
 * from a new one.
 */
#include "qt/tray/sni/dbus_menu.h"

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
      // The variant holds text or a bool, and std::get throws if a third type is ever added
      // without a branch here.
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

// Filters the properties by the names asked for and leaves the children empty; GetLayout() fills
// them in for the root.
DbusMenuLayoutItem layout_node(int id, const DbusMenuProperties& properties,
                               const QStringList& names) {
  return {id, to_variant_map(select_dbus_menu_properties(properties, to_names(names))), {}};
}

}  // namespace

DbusMenu::DbusMenu(const std::vector<MenuEntry>& entries,
                   std::function<void(const std::string&)> on_click)
    : items_(dbus_menu_items(entries)), on_click_(std::move(on_click)) {}

void DbusMenu::relabel(const std::vector<MenuEntry>& entries, bool right_to_left) {
  items_ = dbus_menu_items(entries);
  right_to_left_ = right_to_left;
  // Items and revision change before the signal goes out, so a panel that answers it with
  // GetLayout() gets the new labels under the new number. The signal's parent 0 is the protocol's
  // root, meaning the whole menu.
  ++revision_;
  Q_EMIT LayoutUpdated(revision_, 0);
}

bool DbusMenu::known(int id) const { return dbus_menu_properties(items_, id).has_value(); }

void DbusMenu::refuse_unknown(int id) {
  // Outside a D-Bus call there is nobody to answer. After an error reply QtDBus does not send the
  // slot's return value, so callers may return anything.
  if (calledFromDBus()) sendErrorReply(kUnknownId, QStringLiteral("no menu item %1").arg(id));
}

bool DbusMenu::refuse_long(qsizetype count, size_t limit, const char* what) {
  // A list exactly as long as the limit passes. The sign is tested first, since a negative count
  // would turn into a huge number in the cast.
  if (count >= 0 && static_cast<size_t>(count) <= limit) return false;
  if (calledFromDBus()) {
    sendErrorReply(QDBusError::LimitsExceeded,
                   QStringLiteral("at most %1 %2 in one call").arg(limit).arg(QLatin1String(what)));
  }
  return true;
}

uint DbusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         DbusMenuLayoutItem& layout) {
  // Checked before any work, because the names are converted again for every node of the layout.
  if (refuse_long(propertyNames.size(), kDbusMenuMaxNames, "property names")) return revision_;
  const auto properties = dbus_menu_properties(items_, parentId);
  if (!properties) {
    refuse_unknown(parentId);
    return revision_;
  }
  layout = layout_node(parentId, *properties, propertyNames);
  // Only the root has children; depth 0 asks for the node alone.
  if (parentId == kDbusMenuRootId && recursionDepth != 0) {
    // The menu is flat, so each nonzero depth, negative ones included, yields the same children.
    for (const DbusMenuItem& item : items_) {
      layout.children.append(layout_node(item.id, item.properties, propertyNames));
    }
  }
  return revision_;
}

DbusMenuItemPropertiesList DbusMenu::GetGroupProperties(const QList<int>& ids,
                                                        const QStringList& propertyNames) {
  if (refuse_long(ids.size(), kDbusMenuMaxIds, "ids") ||
      refuse_long(propertyNames.size(), kDbusMenuMaxNames, "property names")) {
    return {};
  }
  DbusMenuItemPropertiesList list;
  const auto names = to_names(propertyNames);
  // The model decides which ids are answered; an id without properties is still skipped below.
  for (int32_t id : dbus_menu_group_ids(items_, std::vector<int32_t>(ids.begin(), ids.end()))) {
    if (const auto properties = dbus_menu_properties(items_, id)) {
      list.append({id, to_variant_map(select_dbus_menu_properties(*properties, names))});
    }
  }
  return list;
}

QDBusVariant DbusMenu::GetProperty(int id, const QString& name) {
  const auto properties = dbus_menu_properties(items_, id);
  const QVariantMap map = properties ? to_variant_map(*properties) : QVariantMap{};
  // Covers both an unknown id, whose map is empty, and a known item without that property.
  if (!map.contains(name)) {
    if (calledFromDBus()) {
      sendErrorReply(QDBusError::InvalidArgs,
                     QStringLiteral("menu item %1 has no property %2").arg(id).arg(name));
    }
    return {};
  }
  return QDBusVariant(map.value(name));
}

void DbusMenu::run_later(const std::string& entry_id) {
  // The entry runs once the call has returned: "Quit" must not cut the answer off.
  if (on_click_) QTimer::singleShot(0, this, [this, entry_id] { on_click_(entry_id); });
}

void DbusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
  // A single event goes through the model as a group of one, so Event() and EventGroup() follow
  // the same rules on what runs.
  const DbusMenuGroupOutcome outcome =
      dbus_menu_group_events(items_, {{id, eventId.toStdString()}});
  if (!outcome.unknown_ids.empty()) refuse_unknown(id);
  for (const std::string& entry : outcome.entries_to_run) run_later(entry);
}

QList<int> DbusMenu::EventGroup(const DbusMenuEventList& events) {
  if (refuse_long(events.size(), kDbusMenuMaxEvents, "events")) return {};
  std::vector<DbusMenuEventRef> refs;
  refs.reserve(static_cast<size_t>(events.size()));
  for (const DbusMenuEvent& event : events)
    refs.push_back({event.id, event.event_id.toStdString()});
  // The whole group is judged before any entry is started. Unknown ids do not hold back the
  // others; they are returned to the panel.
  const DbusMenuGroupOutcome outcome = dbus_menu_group_events(items_, refs);
  for (const std::string& entry : outcome.entries_to_run) run_later(entry);
  return QList<int>(outcome.unknown_ids.begin(), outcome.unknown_ids.end());
}

bool DbusMenu::AboutToShow(int id) {
  if (!known(id)) refuse_unknown(id);
  // The menu never changes on opening.
  return false;
}

QList<int> DbusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
  if (refuse_long(ids.size(), kDbusMenuMaxIds, "ids")) return {};
  std::vector<DbusMenuEventRef> refs;
  for (int id : ids) refs.push_back({id, {}});
  // The model is used here only to find unknown ids; its entries to run are ignored, so showing a
  // menu starts nothing.
  const auto unknown = dbus_menu_group_events(items_, refs).unknown_ids;
  // Replaces whatever the list held before, unlike an append.
  idErrors = QList<int>(unknown.begin(), unknown.end());
  return {};
}

}  // namespace zwc::qt
