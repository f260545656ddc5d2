#include "freedesktop/dbus_menu_model.h"

#include <algorithm>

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
    if (auto it = properties.find(name); it != properties.end()) selected.insert(*it);
  }
  return selected;
}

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

}  // namespace zwc
