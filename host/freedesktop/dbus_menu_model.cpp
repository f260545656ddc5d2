/*
 * Turns the menu entries into a flat list of numbered items and answers property, group and event
 * requests against that list. The caller keeps the list and passes it to each lookup; nothing is
 * stored here. Group requests and events both use dbus_menu_properties to decide whether an id is
 * known, so the root counts as known although it is not in the list.
 */
#include "freedesktop/dbus_menu_model.h"

#include <algorithm>
#include <set>

namespace zwc {

std::string escape_dbus_menu_label(const std::string& label) {
  std::string escaped;
  escaped.reserve(label.size());
  for (char c : label) {
    escaped += c;
    if (c == '_') escaped += '_';
  }
  return escaped;
}

DbusMenuProperties dbus_menu_root_properties() {
  return {{"children-display", std::string("submenu")}};
}

std::vector<DbusMenuItem> dbus_menu_items(const std::vector<MenuEntry>& entries) {
  std::vector<DbusMenuItem> items;
  int32_t id = kDbusMenuRootId;
  for (const MenuEntry& entry : entries) {
    // The id rises before use, so the first item gets 1. Separators use up a number too: entry,
    // separator, entry gives 1, 2, 3.
    DbusMenuItem item{++id, {}, {{"visible", true}}};
    if (entry.kind == MenuEntry::Kind::kSeparator) {
      item.properties["type"] = std::string("separator");
    } else {
      item.entry_id = entry.id;
      item.properties["label"] = escape_dbus_menu_label(entry.label);
      item.properties["enabled"] = true;
    }
    items.push_back(std::move(item));
  }
  return items;
}

DbusMenuProperties select_dbus_menu_properties(const DbusMenuProperties& properties,
                                               const std::vector<std::string>& names) {
  if (names.empty()) return properties;
  DbusMenuProperties selected;
  for (const std::string& name : names) {
    // Unknown names are skipped, so a request for nothing but unknown names gives an empty map,
    // not all properties.
    if (auto it = properties.find(name); it != properties.end()) selected.insert(*it);
  }
  return selected;
}

// The pointer refers into the caller's vector and holds only while that vector is unchanged.
const DbusMenuItem* find_dbus_menu_item(const std::vector<DbusMenuItem>& items, int32_t id) {
  auto it = std::find_if(items.begin(), items.end(),
                         [id](const DbusMenuItem& item) { return item.id == id; });
  return it == items.end() ? nullptr : &*it;
}

std::optional<DbusMenuProperties> dbus_menu_properties(const std::vector<DbusMenuItem>& items,
                                                       int32_t id) {
  if (id == kDbusMenuRootId) return dbus_menu_root_properties();
  if (const DbusMenuItem* item = find_dbus_menu_item(items, id)) return item->properties;
  return std::nullopt;
}

std::vector<int32_t> dbus_menu_group_ids(const std::vector<DbusMenuItem>& items,
                                         const std::vector<int32_t>& ids) {
  std::vector<int32_t> wanted;
  // The root is not part of this default answer; it is returned only when id 0 is asked for.
  if (ids.empty()) {
    for (const DbusMenuItem& item : items) wanted.push_back(item.id);
    return wanted;
  }
  std::set<int32_t> seen;
  for (int32_t id : ids) {
    // With items 1 to 3, the request 2, 9, 2, 0 gives 2, 0.
    if (dbus_menu_properties(items, id) && seen.insert(id).second) wanted.push_back(id);
  }
  return wanted;
}

DbusMenuGroupOutcome dbus_menu_group_events(const std::vector<DbusMenuItem>& items,
                                            const std::vector<DbusMenuEventRef>& events) {
  DbusMenuGroupOutcome outcome;
  std::set<int32_t> clicked;
  std::set<int32_t> unknown;
  for (const DbusMenuEventRef& event : events) {
    if (!dbus_menu_properties(items, event.id)) {
      if (unknown.insert(event.id).second) outcome.unknown_ids.push_back(event.id);
      continue;
    }
    // The event type is tested first, so a "hovered" event does not mark the item as clicked and a
    // later click in the same group still runs it.
    if (event.event_id != "clicked" || !clicked.insert(event.id).second) continue;
    const DbusMenuItem* item = find_dbus_menu_item(items, event.id);
    // A click on the root finds no item and one on a separator finds an empty entry_id; neither
    // runs anything.
    if (item && !item->entry_id.empty()) outcome.entries_to_run.push_back(item->entry_id);
  }
  return outcome;
}

}  // namespace zwc
