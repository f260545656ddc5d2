// The tray menu as a dbusmenu tree: the root (id 0) holds one item per menu
// entry, numbered from 1 in order, separators included. Panels draw the menu
// themselves from this tree and send clicks back by item id.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/tray.h"

namespace zwc {

inline constexpr int32_t kDbusMenuRootId = 0;

// A property value: dbusmenu's labels and types are strings, its switches booleans.
using DbusMenuValue = std::variant<std::string, bool>;
using DbusMenuProperties = std::map<std::string, DbusMenuValue>;

struct DbusMenuItem {
  int32_t id = 0;
  std::string entry_id;  // the menu entry's own id; empty for separators and the root
  DbusMenuProperties properties;
};

// dbusmenu reads '_' as the mark of a mnemonic; a literal one is doubled.
std::string escape_dbus_menu_label(const std::string& label);

// The root's properties: it opens its children as a submenu.
DbusMenuProperties dbus_menu_root_properties();

// One item per entry, ids 1, 2, … in order.
std::vector<DbusMenuItem> dbus_menu_items(const std::vector<MenuEntry>& entries);

// The properties the caller asked for; no names means all of them.
DbusMenuProperties select_dbus_menu_properties(const DbusMenuProperties& properties,
                                               const std::vector<std::string>& names);

// The item with that id among the items, or nothing.
const DbusMenuItem* find_dbus_menu_item(const std::vector<DbusMenuItem>& items, int32_t id);

// The properties of the root or of the item with that id; nothing for an unknown id.
std::optional<DbusMenuProperties> dbus_menu_properties(const std::vector<DbusMenuItem>& items,
                                                       int32_t id);

}  // namespace zwc
