#include "freedesktop/dbus_menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zwc {
namespace {

MenuEntry item(std::string id, std::string label) {
  return {MenuEntry::Kind::kItem, std::move(id), std::move(label)};
}

TEST(DbusMenuModel, EscapesUnderscoresOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Settings\u2026", "Settings\u2026"}, {"a_b", "a__b"}, {"__", "____"},
      {"Quit & go", "Quit & go"},           {"", ""},
  };
  for (const auto& [label, escaped] : cases) EXPECT_EQ(escape_dbus_menu_label(label), escaped);
}

TEST(DbusMenuModel, NumbersTheEntriesInOrderAfterTheRoot) {
  const auto items =
      dbus_menu_items({item("toggle", "Show_hide"), MenuEntry{MenuEntry::Kind::kSeparator, {}, {}},
                       item("quit", "Quit")});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[0].entry_id, "toggle");
  EXPECT_EQ(items[0].properties,
            (DbusMenuProperties{
                {"label", std::string("Show__hide")}, {"enabled", true}, {"visible", true}}));
  EXPECT_EQ(items[1].id, 2);
  EXPECT_EQ(items[1].entry_id, "");
  EXPECT_EQ(items[1].properties,
            (DbusMenuProperties{{"type", std::string("separator")}, {"visible", true}}));
  EXPECT_EQ(items[2].id, 3);
  EXPECT_EQ(items[2].entry_id, "quit");
  EXPECT_EQ(find_dbus_menu_item(items, 3), &items[2]);
  EXPECT_EQ(find_dbus_menu_item(items, kDbusMenuRootId), nullptr);
  EXPECT_EQ(find_dbus_menu_item(items, 4), nullptr);
  EXPECT_EQ(dbus_menu_properties(items, kDbusMenuRootId), dbus_menu_root_properties());
  EXPECT_EQ(dbus_menu_properties(items, 3), items[2].properties);
  EXPECT_EQ(dbus_menu_properties(items, 4), std::nullopt);
}

TEST(DbusMenuModel, SelectsTheAskedPropertiesOrAll) {
  const DbusMenuProperties all{{"label", std::string("Quit")}, {"enabled", true}};
  EXPECT_EQ(select_dbus_menu_properties(all, {}), all);
  EXPECT_EQ(select_dbus_menu_properties(all, {"enabled", "icon-name"}),
            (DbusMenuProperties{{"enabled", true}}));
}

}  // namespace
}  // namespace zwc
