// The desktop's settings from the Settings portal, as the page receives them.
#include "core/desktop_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"

namespace zwc {
namespace {

// The same key counts only under its own namespace: "color-scheme" is read here, while the case
// with that key under org.gnome.desktop.interface is refused.
constexpr const char* kAppearance = "org.freedesktop.appearance";

// A look that has heard nothing yields a record with no members, rather than members filled with
// defaults.
TEST(DesktopLook, NothingKnownIsAnEmptyRecord) {
  DesktopLook look;
  EXPECT_FALSE(look.known());
  EXPECT_EQ(desktop_look_json(look), "{}");
}

TEST(DesktopLook, PortalValuesBecomeThePagesTerms) {
  struct Case {
    const char* space;
    const char* key;
    PortalValue value;
    const char* json;
  };
  // The type of each literal matters as much as its value: enable-animations takes a bool, and
  // uint32_t{0} for it is refused in the next test. Both motion settings are turned round on the
  // way: animations true gives reducedMotion false, and of the duration factors only 0.0 gives
  // true here, 0.5 does not.
  const Case cases[] = {
      {kAppearance, "color-scheme", uint32_t{0}, R"({"colorScheme":"none"})"},
      {kAppearance, "color-scheme", uint32_t{1}, R"({"colorScheme":"dark"})"},
      {kAppearance, "color-scheme", uint32_t{2}, R"({"colorScheme":"light"})"},
      {kAppearance, "contrast", uint32_t{0}, R"({"contrast":"normal"})"},
      {kAppearance, "contrast", uint32_t{1}, R"({"contrast":"high"})"},
      {"org.gnome.desktop.interface", "enable-animations", false, R"({"reducedMotion":true})"},
      {"org.gnome.desktop.interface", "enable-animations", true, R"({"reducedMotion":false})"},
      {"org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.0, R"({"reducedMotion":true})"},
      {"org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.5, R"({"reducedMotion":false})"},
  };
  for (const Case& c : cases) {
    // A fresh look for each case keeps the JSON to one member. It also shows that a value of 0
    // counts as a change, since "none" or "normal" differs from not known.
    DesktopLook look;
    EXPECT_TRUE(apply_portal_setting(look, c.space, c.key, c.value)) << c.key;
    EXPECT_EQ(desktop_look_json(look), c.json) << c.key;
  }
}

TEST(DesktopLook, UnknownSettingsAndOddValuesChangeNothing) {
  struct Case {
    const char* space;
    const char* key;
    PortalValue value;
  };
  // The cases cover numbers past the known range, a value of the wrong type or with no content, a
  // key that is not read, a negative factor, and a known key under the wrong namespace.
  const Case cases[] = {
      {kAppearance, "color-scheme", uint32_t{3}},
      {kAppearance, "color-scheme", true},
      {kAppearance, "contrast", uint32_t{2}},
      {kAppearance, "contrast", std::monostate{}},
      {kAppearance, "accent-color", uint32_t{1}},
      {"org.gnome.desktop.interface", "enable-animations", uint32_t{0}},
      {"org.kde.kdeglobals.KDE", "AnimationDurationFactor", -1.0},
      {"org.gnome.desktop.interface", "color-scheme", uint32_t{1}},
  };
  for (const Case& c : cases) {
    DesktopLook look;
    EXPECT_FALSE(apply_portal_setting(look, c.space, c.key, c.value)) << c.space << " " << c.key;
    EXPECT_FALSE(look.known());
  }
}

TEST(DesktopLook, AChangeIsReportedOnceAndTheRecordKeepsEveryKnownMember) {
  DesktopLook look;
  EXPECT_TRUE(apply_portal_setting(look, kAppearance, "color-scheme", uint32_t{1}));
  EXPECT_TRUE(apply_portal_setting(look, kAppearance, "contrast", uint32_t{1}));
  // Contrast already holds 1, so the answer is false although the setting is valid; false covers
  // both "refused" and "same as before".
  EXPECT_FALSE(apply_portal_setting(look, kAppearance, "contrast", uint32_t{1}));
  EXPECT_TRUE(
      apply_portal_setting(look, "org.gnome.desktop.interface", "enable-animations", false));
  EXPECT_EQ(desktop_look_json(look),
            R"({"colorScheme":"dark","contrast":"high","reducedMotion":true})");
  // Replacing dark with light must leave the contrast and motion members in the record.
  EXPECT_TRUE(apply_portal_setting(look, kAppearance, "color-scheme", uint32_t{2}));
  EXPECT_EQ(desktop_look_json(look),
            R"({"colorScheme":"light","contrast":"high","reducedMotion":true})");
}

// The service is asked for every key the widget reads; what it reports
// reaches the page, and the colour scheme the tray's icon, only when it
// changes the look.
TEST(DesktopLook, TheServicesValuesReachThePageAndTheTray) {
  testing::FakeHost host;
  follow_desktop_look(*host.app);
  std::vector<std::string> asked;
  for (const DesktopSettingKey& k : host.desktop_settings.asked)
    asked.push_back(k.space + " " + k.key);
  // The vectors are compared in order, so reordering the keys in the code fails here too.
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "org.freedesktop.appearance color-scheme",
                       "org.freedesktop.appearance contrast",
                       "org.gnome.desktop.interface enable-animations",
                       "org.kde.kdeglobals.KDE AnimationDurationFactor",
                   }));
  ASSERT_TRUE(host.desktop_settings.handler);
  host.desktop_settings.handler(kAppearance, "color-scheme", uint32_t{1});
  EXPECT_EQ(host.tray.dark_panel, true);
  host.desktop_settings.handler(kAppearance, "color-scheme", uint32_t{1});  // no change
  host.desktop_settings.handler("org.example", "other", true);              // not read
  host.desktop_settings.handler(kAppearance, "contrast", uint32_t{1});
  // Four reports leave two records: the repeated scheme and the unread key send nothing. The
  // second record carries the whole look, not just the contrast that changed.
  EXPECT_EQ(host.window.calls,
            (std::vector<std::string>{R"(desktop_look {"colorScheme":"dark"})",
                                      R"(desktop_look {"colorScheme":"dark","contrast":"high"})"}));
  // No preference leaves the panel's colours as they were.
  host.desktop_settings.handler(kAppearance, "color-scheme", uint32_t{0});
  EXPECT_EQ(host.tray.dark_panel, true);
}

}  // namespace
}  // namespace zwc
