// The host's texts in the face's language: the desktop's preference list as
// gettext reads the environment, the compiled catalogue table, and the tray
// menu relabelled by set_language.
#include "core/translations.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/tray_handlers.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using testing::FakeHost;
using List = std::vector<std::string>;

// One locale is chosen, LC_ALL before LC_MESSAGES before LANG, and LANGUAGE only adds entries
// ahead of it. So "pt_BR::ja:" with LANG de_DE.UTF-8 gives pt_BR, ja, de_DE.UTF-8. When the chosen
// locale is C.UTF-8, or there is none, LANGUAGE has no say.
TEST(LanguagePreferences, FollowGettextOrder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> vars;
    List want;
  } cases[] = {
      {"nothing set", {}, {}},
      {"LANG only", {{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
      {"LC_MESSAGES over LANG",
       {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}},
       {"fr_FR.UTF-8"}},
      {"LC_ALL over both",
       {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}},
       {"ja_JP.UTF-8"}},
      {"empty LC_ALL is unset", {{"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, {"es_ES.UTF-8"}},
      {"LANGUAGE first, empty entries skipped",
       {{"LANGUAGE", "pt_BR::ja:"}, {"LANG", "de_DE.UTF-8"}},
       {"pt_BR", "ja", "de_DE.UTF-8"}},
      {"LANGUAGE ignored under the C locale",
       {{"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}},
       {"C.UTF-8"}},
      {"LANGUAGE ignored without a locale", {{"LANGUAGE", "ja"}}, {}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.environment.vars = c.vars;
    EXPECT_EQ(language_preferences(host.environment), c.want) << c.name;
  }
}

// A catalogue is a script module whose default export is JSON. The doubled backslash leaves the
// escape for the JSON parser, which turns it into the U+0004 that gettext puts between context and
// text. "Empty" has a blank translation on purpose, to test the fallback.
constexpr const char* kGerman =
    "export default {\"language\":\"de\",\"pluralForms\":\"nplurals=2; plural=(n != 1);\","
    "\"messages\":{\"Settings…\":[\"Einstellungen…\"],"
    "\"Show / hide widget\":[\"Widget ein-/ausblenden\"],\"Quit {app}\":[\"{app} beenden\"],"
    "\"menu\\u0004Copy\":[\"Kopieren\"],\"Empty\":[\"\"]}};\n";

TEST(Translations, LooksUpTheCompiledTableAndFallsBackToEnglish) {
  const Translations de = Translations::from_module("de", kGerman);
  EXPECT_EQ(de.language(), "de");
  EXPECT_EQ(de.get(N_("Settings…")), "Einstellungen…");
  EXPECT_EQ(de.get(NC_("menu", "Copy")), "Kopieren");
  // The context is part of the key, so "Copy" under another context does not borrow the menu's
  // "Kopieren" and stays English.
  EXPECT_EQ(de.get(NC_("other", "Copy")), "Copy");
  EXPECT_EQ(de.get(N_("Reset position")), "Reset position");
  // A blank translation counts as missing; otherwise a label could come out with no text.
  EXPECT_EQ(de.get("Empty"), "Empty");
  EXPECT_EQ(fill(de.get(N_("Quit {app}")), "app", "Zephalo"), "Zephalo beenden");
  // The inserted value is not searched again, so a value that contains its own placeholder cannot
  // expand without end. Placeholders with other names, here {b}, stay as they are.
  EXPECT_EQ(fill("{a} and {a} {b}", "a", "{a}"), "{a} and {a} {b}");
  // A module that cannot be used gives a complete English table: even the language reads "en"
  // although "de" was asked for.
  for (const char* broken : {"", "{}", "export default [1];", "export default {\"messages\":3};",
                             "export default {not json"}) {
    const Translations t = Translations::from_module("de", broken);
    EXPECT_EQ(t.language(), "en") << broken;
    EXPECT_EQ(t.get(N_("Settings…")), "Settings…");
  }
}

TEST(SetLanguage, RelabelsTheTrayMenuAndTheHotkeyAndRefusesUnknownTags) {
  FakeHost host;
  host.app->set_catalogue_reader([](const std::string& tag) -> std::optional<std::string> {
    if (tag == "de") return std::string(kGerman);
    if (tag == "ar")
      return std::string(R"(export default {"messages":{"Settings…":["الإعدادات…"]}};)");
    return std::nullopt;
  });
  // run_setup is not called here, so the test creates the menu itself; set_language then has
  // entries to relabel.
  host.tray.create_menu(tray_menu_entries(host.app->translations()));
  auto label = [&](const std::string& id) {
    for (const MenuEntry& e : *host.tray.menu) {
      if (e.id == id) return e.label;
    }
    return std::string();
  };
  EXPECT_EQ(label("settings"), "Settings…");
  EXPECT_EQ(dispatch_command_text(*host.app, "set_language", R"({"language":"de"})").value(),
            "null");
  EXPECT_EQ(label("settings"), "Einstellungen…");
  // The product name is filled in after the lookup, so "{app} beenden" can place it first. The
  // reset entry has no German text in this table and keeps its English label.
  EXPECT_EQ(label("quit"), "Zephalo World Clock beenden");
  EXPECT_EQ(label("reset"), "Reset position");
  EXPECT_EQ(host.hotkey.action_name, "Widget ein-/ausblenden");
  EXPECT_FALSE(host.tray.right_to_left);
  // A shipped language without a table is English, as is "en".
  EXPECT_TRUE(dispatch_command_text(*host.app, "set_language", R"({"language":"ja"})"));
  // The reader returns nothing for "ja", yet the command succeeds. The German labels must give way
  // to English ones, not linger from the previous language.
  EXPECT_EQ(label("settings"), "Settings…");
  EXPECT_EQ(host.hotkey.action_name, "Show / hide widget");
  // Arabic reads right to left, in the menu too.
  EXPECT_TRUE(dispatch_command_text(*host.app, "set_language", R"({"language":"ar"})"));
  EXPECT_EQ(label("settings"), "الإعدادات…");
  EXPECT_TRUE(host.tray.right_to_left);
  // Tags are matched exactly: "de_DE" is refused although "de" is accepted. An unknown tag, a
  // number and a missing key fail as well.
  for (const char* bad :
       {R"({"language":"xx"})", R"({"language":"de_DE"})", R"({"language":3})", "{}"}) {
    EXPECT_FALSE(dispatch_command_text(*host.app, "set_language", bad)) << bad;
  }
}

TEST(SetLanguage, TheOsReportCarriesTheDesktopLanguages) {
  FakeHost host;
  host.environment.vars = {{"LANGUAGE", "ja:de"}, {"LANG", "de_DE.UTF-8"}};
  // The answer is JSON text, so it is parsed before comparing. "de" and "de_DE.UTF-8" both remain,
  // since the report does not merge entries for the same language.
  const auto report = nlohmann::json::parse(dispatch_command_text(*host.app, "get_os", "").value());
  EXPECT_EQ(report["languages"], nlohmann::json({"ja", "de", "de_DE.UTF-8"}));
}

}  // namespace
}  // namespace zwc
