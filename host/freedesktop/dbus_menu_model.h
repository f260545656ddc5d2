// The tray menu as a dbusmenu tree: the root (id 0) holds one item per menu
// entry, numbered from 1 in order, separators included. Panels draw the menu
// themselves from this tree and send clicks back by item id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/tray.h"

namespace zwc {

inline constexpr int32_t kDbusMenuRootId = 0;

// What one call may list: far above what a panel sends (each item once, a
// few property names), and low enough that no answer comes near the bus's
// limit on a message's size, which would cost the widget its connection.
// A longer list is refused as a whole.
inline constexpr size_t kDbusMenuMaxIds = 256;
inline constexpr size_t kDbusMenuMaxNames = 64;
inline constexpr size_t kDbusMenuMaxEvents = 256;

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

// The ids a group call answers for: each known id once, in the order first
// given; unknown ids are left out. No ids means every item.
std::vector<int32_t> dbus_menu_group_ids(const std::vector<DbusMenuItem>& items,
                                         const std::vector<int32_t>& ids);

struct DbusMenuEventRef {
  int32_t id = 0;
  std::string event_id;
};

// What a group of events does: the menu entries to run, each clicked item
// once however often the group names it, and the unknown ids, each once.
// Panels also report "hovered", "opened" and "closed"; only a click acts.
struct DbusMenuGroupOutcome {
  std::vector<std::string> entries_to_run;
  std::vector<int32_t> unknown_ids;
};
DbusMenuGroupOutcome dbus_menu_group_events(const std::vector<DbusMenuItem>& items,
                                            const std::vector<DbusMenuEventRef>& events);

}  // namespace zwc
