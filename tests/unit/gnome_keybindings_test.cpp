/*
 * Checks how the widget's toggle command gets into GNOME's custom shortcuts and out again, from
 * small text helpers up to the command the page sends. The first tests call pure functions that
 * compare bindings, pick paths, quote the command and recognise the widget's own entry. The next
 * run the add, remove and clash functions on an in-memory store, whose path list and entry map
 * have to stay in step. The last go through the App's command dispatcher, where the desktop's
 * name, the search path and the hotkey's reach decide the answer. No fixture is shared between
 * tests.
 */
#include "freedesktop/gnome_keybindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/commands.h"
#include "fake_platform.h"
#include "freedesktop/shortcut_keys.h"

namespace zwc {
namespace {

using testing::FakeHost;
using testing::FakeKeybindings;
using testing::LoggedHost;
using testing::TempFolder;

// Entry paths are made by appending "customN/" directly, with no slash added in between.
const std::string kFolder = kGnomeKeybindingsFolder;
const std::string kToggle = "zephalo-world-clock --toggle";

// Bindings are compared through binding_key because one key combination has many spellings:
// modifiers in another order, letters in another case, aliases such as <Primary> or <mod1>, or a
// modifier given twice.
TEST(GnomeBinding, OneSpellingPerKey) {
  const char* same[] = {"<Control><Alt><Shift>w", "<Shift><Alt><Control>W",
                        "<Primary><Shift><Alt>w", "<ctrl><mod1><shift>w",
                        "<Control><Control><Alt><Shift>w"};
  for (const char* binding : same) {
    EXPECT_EQ(binding_key(binding), binding_key(gnome_binding(kWidgetShortcut))) << binding;
  }
  // In turn: a modifier missing, another letter, Super in place of Control, and a named key
  // instead of the letter.
  const char* other[] = {"<Control><Alt>w", "<Control><Alt><Shift>q", "<Super><Alt><Shift>w",
                         "<Control><Alt><Shift>Return"};
  for (const char* binding : other) {
    EXPECT_NE(binding_key(binding), binding_key(gnome_binding(kWidgetShortcut))) << binding;
  }
  // Text that yields no usable key gives an empty string: nothing at all, the word "disabled", a
  // modifier with no key after it, an unclosed bracket, an empty modifier name.
  for (const char* none : {"", "disabled", "<Control>", "<Control", "<>w"}) {
    EXPECT_EQ(binding_key(none), "") << none;
  }
}

TEST(GnomeBinding, FreePathsAndValidPaths) {
  EXPECT_EQ(free_entry_path({}), kFolder + "custom0/");
  // The lowest unused number wins, so the gap between custom0 and custom2 is filled. The custom1
  // outside kFolder does not occupy the name.
  EXPECT_EQ(free_entry_path({kFolder + "custom0/", kFolder + "custom2/", "/elsewhere/custom1/"}),
            kFolder + "custom1/");
  EXPECT_TRUE(valid_entry_path(kFolder + "custom7/"));
  // A valid path starts and ends with a slash and has no empty segment; the bare root is refused
  // as well.
  for (const char* bad : {"", "/", "custom0/", "/a/b", "/a//b/"}) {
    EXPECT_FALSE(valid_entry_path(bad)) << bad;
  }
}

TEST(GnomeBinding, TheCommandNamesTheInstalledProgramOrThisOne) {
  // The flag says whether the installed program can be found by name; if not, the full path is
  // written out.
  EXPECT_EQ(toggle_command("/opt/build/zephalo-world-clock", true), kToggle);
  EXPECT_EQ(toggle_command("/opt/build/zephalo-world-clock", false),
            "/opt/build/zephalo-world-clock --toggle");
  // A path with a space or a quote is put in single quotes for the shell. The quote inside it
  // closes the string, adds an escaped quote and opens the string again.
  EXPECT_EQ(toggle_command("/home/a b/it's/zephalo-world-clock", false),
            "'/home/a b/it'\\''s/zephalo-world-clock' --toggle");
  // Both the name and a command ending in --toggle are needed, while the program's path may
  // differ. An entry sharing just one of the two belongs to the user and must not be removed.
  EXPECT_TRUE(is_own_entry({ZWC_PRODUCT_NAME, "'/x y/zephalo-world-clock' --toggle", ""}));
  EXPECT_FALSE(is_own_entry({ZWC_PRODUCT_NAME, "zephalo-world-clock", ""}));
  EXPECT_FALSE(is_own_entry({"Terminal", kToggle, ""}));
}

// A store holding the user's own entries: a terminal and a switched-off one.
FakeKeybindings users_store() {
  FakeKeybindings store;
  // The list is deliberately out of numeric order, so a change that sorted it would be noticed.
  store.list = {kFolder + "custom1/", kFolder + "custom0/"};
  store.entries[kFolder + "custom1/"] = {"Terminal", "gnome-terminal", "<Super>t"};
  store.entries[kFolder + "custom0/"] = {"Off", "true", ""};
  return store;
}

TEST(GnomeShortcut, AddsAtAFreePathAfterTheOthersAndRemovesOnlyItsOwn) {
  FakeKeybindings store = users_store();
  const auto before = store.entries;
  EXPECT_FALSE(gnome_shortcut_added(store).value());

  ASSERT_TRUE(add_gnome_shortcut(store, kToggle).ok());
  // The new path goes last and the user's order is kept; custom2 is the first free number after 0
  // and 1.
  EXPECT_EQ(store.list, (std::vector<std::string>{kFolder + "custom1/", kFolder + "custom0/",
                                                  kFolder + "custom2/"}));
  EXPECT_EQ(store.entries[kFolder + "custom2/"],
            (CustomKeybinding{ZWC_PRODUCT_NAME, kToggle, gnome_binding(kWidgetShortcut)}));
  EXPECT_TRUE(gnome_shortcut_added(store).value());

  // Added once only.
  ASSERT_TRUE(add_gnome_shortcut(store, kToggle).ok());
  EXPECT_EQ(store.list.size(), 3u);

  ASSERT_TRUE(remove_gnome_shortcut(store).ok());
  EXPECT_EQ(store.list, (std::vector<std::string>{kFolder + "custom1/", kFolder + "custom0/"}));
  // Removal must clear the entry's own data too, not just drop its path from the list.
  EXPECT_EQ(store.entries, before);
  EXPECT_FALSE(gnome_shortcut_added(store).value());
  EXPECT_TRUE(remove_gnome_shortcut(store).ok()) << "nothing to remove is no failure";
}

TEST(GnomeShortcut, KeysTakenElsewhereAreNamedAndNothingChanges) {
  FakeKeybindings store = users_store();
  // The same keys as the widget's in another spelling, so the clash is found only if bindings are
  // normalised first.
  store.entries[kFolder + "custom1/"].binding = "<Shift><Primary><Alt>W";
  const FakeKeybindings before = store;
  const Status added = add_gnome_shortcut(store, kToggle);
  ASSERT_FALSE(added.ok());
  EXPECT_NE(added.error().find("\"Terminal\""), std::string::npos) << added.error();
  EXPECT_NE(added.error().find("Ctrl+Alt+Shift+W"), std::string::npos) << added.error();
  EXPECT_EQ(store.list, before.list);
  EXPECT_EQ(store.entries, before.entries);
  EXPECT_EQ(gnome_shortcut_clash(store).value(), "Terminal");
  // The user's switched-off entry has an empty binding and does not count as a clash.
  EXPECT_EQ(gnome_shortcut_clash(users_store()).value(), "");
}

TEST(GnomeShortcut, NoGnomeSettingsIsAMessage) {
  FakeKeybindings store;
  store.missing = "GNOME's keyboard settings are not installed";
  EXPECT_EQ(gnome_shortcut_added(store).error(), store.missing);
  EXPECT_EQ(add_gnome_shortcut(store, kToggle).error(), store.missing);
  EXPECT_EQ(remove_gnome_shortcut(store).error(), store.missing);
}

// Sends one action through the dispatcher and parses the reply. A refused command is recorded as a
// test failure and gives null JSON, so the caller's comparisons fail instead of throwing.
nlohmann::json shortcut(FakeHost& host, const char* action) {
  const CommandAnswer answer =
      dispatch_command(*host.app, "shortcut", nlohmann::json{{"action", action}});
  EXPECT_TRUE(answer.ok()) << answer.error();
  return answer.ok() ? nlohmann::json::parse(answer.value()) : nlohmann::json();
}

TEST(ShortcutCommand, TheRowFollowsTheDesktopAndTheHotkey) {
  // GNOME has to be a whole item of the colon-separated desktop list, so "ubuntu:GNOME" counts and
  // "GNOME-Flashback" does not. On GNOME the hotkey's reach makes no difference; elsewhere it
  // chooses between "none" and "hint".
  struct Case {
    const char* desktop;
    bool everywhere;
    const char* row;
  } cases[] = {
      {"GNOME", true, "gnome"}, {"ubuntu:GNOME", false, "gnome"},   {"KDE", true, "none"},
      {"XFCE", false, "hint"},  {"GNOME-Flashback", false, "hint"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.environment.vars["XDG_CURRENT_DESKTOP"] = c.desktop;
    host.hotkey.everywhere = c.everywhere;
    EXPECT_EQ(shortcut(host, "get")["row"], c.row) << c.desktop;
    // Adding does nothing but on GNOME.
    shortcut(host, "add");
    // The store is new for each case and starts empty, so it holds something only if the add wrote
    // an entry.
    EXPECT_EQ(host.keybindings.list.empty(), std::string(c.row) != "gnome") << c.desktop;
  }
}

TEST(ShortcutCommand, AddsRemovesAndReportsOnGnome) {
  TempFolder bin;
  FakeHost host;
  host.environment.vars["XDG_CURRENT_DESKTOP"] = "GNOME";
  // Neither folder holds the program yet, so the command falls back to the running executable's
  // path.
  host.environment.vars["PATH"] = "/nonexistent:" + bin.path().string();
  host.environment.executable = "/src/build/zephalo-world-clock";
  host.keybindings = users_store();

  nlohmann::json report = shortcut(host, "get");
  EXPECT_EQ(report["added"], false);
  EXPECT_EQ(report["command"], "/src/build/zephalo-world-clock --toggle");
  report = shortcut(host, "add");
  EXPECT_EQ(report["added"], true);
  EXPECT_EQ(report["message"], "");
  EXPECT_EQ(host.keybindings.entries[host.keybindings.list.back()].command,
            "/src/build/zephalo-world-clock --toggle");
  report = shortcut(host, "remove");
  EXPECT_EQ(report["added"], false);
  EXPECT_EQ(host.keybindings.list.size(), 2u);

  // Installed on the search path: the plain command.
  const auto program = bin.path() / "zephalo-world-clock";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // permissions change.
  std::ofstream(program) << "#!/bin/sh\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  EXPECT_EQ(shortcut(host, "get")["command"], kToggle);

  // A failing store still gets a successful answer, with the reason in "message"; an action of the
  // wrong type, below, makes the command itself fail.
  host.keybindings.missing = "GNOME's keyboard settings are not installed";
  report = shortcut(host, "add");
  EXPECT_EQ(report["added"], false);
  EXPECT_EQ(report["message"], host.keybindings.missing);

  const CommandAnswer bad = dispatch_command(*host.app, "shortcut", nlohmann::json{{"action", 1}});
  EXPECT_FALSE(bad.ok());
}

TEST(ShortcutCommand, TheRowsMessagesAreInTheChosenLanguageAndTheLogKeepsTheDetails) {
  LoggedHost host;
  host.environment.vars["XDG_CURRENT_DESKTOP"] = "GNOME";
  // The reader returns the same German catalogue whatever it is asked for. Messages are looked up
  // by their English text, placeholders included.
  host.app->set_catalogue_reader([](const std::string&) -> std::optional<std::string> {
    return std::string(
        "export default {\"messages\":{"
        "\"{keys} is already used by the custom shortcut \\\"{name}\\\" in GNOME Settings; "
        "nothing was changed\":[\"{keys} ist schon „{name}“ zugewiesen\"],"
        "\"GNOME's keyboard settings are not installed\":[\"Nicht installiert\"]}};");
  });
  ASSERT_TRUE(dispatch_command_text(*host.app, "set_language", R"({"language":"de"})"));
  host.keybindings = users_store();
  // A name holding a placeholder is shown as the user wrote it.
  host.keybindings.entries[kFolder + "custom1/"] = {"{keys}", "gnome-terminal",
                                                    "<Control><Alt><Shift>w"};
  // Placeholders are filled in a single pass: {name} becomes the literal "{keys}", which is not
  // replaced again by the key names.
  EXPECT_EQ(shortcut(host, "add")["message"], "Ctrl+Alt+Shift+W ist schon „{keys}“ zugewiesen");

  // The detail in brackets is not part of the catalogue's text, so the page gets the translated
  // message without it and the log keeps it.
  host.keybindings.missing = "GNOME's keyboard settings are not installed (no settings schema x)";
  EXPECT_EQ(shortcut(host, "get")["message"], "Nicht installiert");
  EXPECT_NE(host.log_text().find("no settings schema x"), std::string::npos);
}

}  // namespace
}  // namespace zwc
