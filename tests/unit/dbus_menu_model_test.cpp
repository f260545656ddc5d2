/*
 * Checks how a list of menu entries becomes the numbered items of a D-Bus menu and how requests
 * about them are answered. dbus_menu_items gives out the ids, and the lookups, property queries
 * and group calls then work on that list. The root has an id but is not in the list, so it needs
 * its own handling throughout. Group requests are reduced to distinct known ids, which keeps the
 * result small however long the request is.
 */
#include "freedesktop/dbus_menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zwc {
namespace {

MenuEntry item(std::string id, std::string label) {
  return {MenuEntry::Kind::kItem, std::move(id), std::move(label)};
}

// An underscore marks the access key in such a label, so a literal one is doubled; an ampersand
// has no special role and stays.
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
  // The separator uses up an id like any entry, which makes "quit" number 3. It has no entry id,
  // so there is nothing to run for it.
  EXPECT_EQ(items[1].id, 2);
  EXPECT_EQ(items[1].entry_id, "");
  EXPECT_EQ(items[1].properties,
            (DbusMenuProperties{{"type", std::string("separator")}, {"visible", true}}));
  EXPECT_EQ(items[2].id, 3);
  EXPECT_EQ(items[2].entry_id, "quit");
  // The lookup returns a pointer into the vector itself, valid only while that vector lives and is
  // not resized.
  EXPECT_EQ(find_dbus_menu_item(items, 3), &items[2]);
  EXPECT_EQ(find_dbus_menu_item(items, kDbusMenuRootId), nullptr);
  EXPECT_EQ(find_dbus_menu_item(items, 4), nullptr);
  // The lookup above finds no item for the root, yet its properties are answered; only a truly
  // unknown id gives nullopt.
  EXPECT_EQ(dbus_menu_properties(items, kDbusMenuRootId), dbus_menu_root_properties());
  EXPECT_EQ(dbus_menu_properties(items, 3), items[2].properties);
  EXPECT_EQ(dbus_menu_properties(items, 4), std::nullopt);
}

TEST(DbusMenuModel, SelectsTheAskedPropertiesOrAll) {
  const DbusMenuProperties all{{"label", std::string("Quit")}, {"enabled", true}};
  EXPECT_EQ(select_dbus_menu_properties(all, {}), all);
  // A name the item does not have is left out without an error.
  EXPECT_EQ(select_dbus_menu_properties(all, {"enabled", "icon-name"}),
            (DbusMenuProperties{{"enabled", true}}));
}

// Three items: an entry, a separator and another entry.
std::vector<DbusMenuItem> three_items() {
  // The ids used below follow from this order: 1 is "toggle", 2 the separator, 3 "quit".
  return dbus_menu_items({item("toggle", "Show"), MenuEntry{MenuEntry::Kind::kSeparator, {}, {}},
                          item("quit", "Quit")});
}

TEST(DbusMenuModel, GroupIdsAnswerEachKnownIdOnce) {
  const auto items = three_items();
  const std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> cases = {
      {{}, {1, 2, 3}},               // no ids: every item
      {{3, 1}, {3, 1}},              // in the order given
      {{1, 1, 1, 3, 1, 3}, {1, 3}},  // repeats once
      {{0, 7, -1, 2, 99}, {0, 2}},   // the root counts, unknown ids do not
      {{42, 42}, {}},                // nothing known: an empty answer
  };
  for (const auto& [ids, wanted] : cases) EXPECT_EQ(dbus_menu_group_ids(items, ids), wanted);

  // A flood of one id gives one entry, whatever its length.
  EXPECT_EQ(dbus_menu_group_ids(items, std::vector<int32_t>(100000, 1)), std::vector<int32_t>{1});
}

TEST(DbusMenuModel, AGroupOfEventsRunsEachClickedItemOnce) {
  const auto items = three_items();
  // 20000 clicks on one item must run its entry once; otherwise a toggle would flip 20000 times.
  std::vector<DbusMenuEventRef> flood(20000, {1, "clicked"});
  flood.push_back({3, "clicked"});
  flood.push_back({9, "clicked"});
  flood.push_back({9, "hovered"});
  const DbusMenuGroupOutcome outcome = dbus_menu_group_events(items, flood);
  EXPECT_EQ(outcome.entries_to_run, (std::vector<std::string>{"toggle", "quit"}));
  // Id 9 comes in two events of different kinds and is listed once.
  EXPECT_EQ(outcome.unknown_ids, std::vector<int32_t>{9});

  // Other events, separators and the root run nothing; a hover does not use up the click.
  const DbusMenuGroupOutcome quiet = dbus_menu_group_events(
      items, {{1, "hovered"}, {2, "clicked"}, {0, "clicked"}, {3, "opened"}, {1, "clicked"}});
  // Item 1 is hovered first and clicked last, and it still runs. Marking an item as done on any
  // event would lose that click.
  EXPECT_EQ(quiet.entries_to_run, std::vector<std::string>{"toggle"});
  // The separator and the root are known ids, so a click on them is ignored rather than reported.
  EXPECT_TRUE(quiet.unknown_ids.empty());
}

}  // namespace
}  // namespace zwc
