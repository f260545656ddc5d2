// The page's zone rules from the host: the answer to zone_rules, and the
// "zones" event when the database or the user's zone changes under a running
// widget.
#include "core/zone_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "core/commands.h"
#include "fake_platform.h"
#include "freedesktop/atomic_file.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::TempFolder;

// The tests compile a tiny zone database with zic, ask a ZoneService or the zone_rules command
// about it, and read the JSON that comes back. Times here are in milliseconds since 1970, and this
// one is 2027-01-01T00:00Z, ten days before Test/Shift changes its offset. Rewriting the database
// in the same folder with another starting offset stands for an upgrade under a running widget.
// The service has to be asked about a zone before the rewrite, since the changes looked for
// concern the zones asked about and the user's own.
constexpr int64_t kJan2027Ms = 1798761600000;
constexpr int64_t kDayMs = 86400000;

// A database of two zones in `folder`: Test/Shift moves from `before` to
// UTC+3 on 11 January 2027 at 00:00 UTC.
void write_database(const std::filesystem::path& folder, const char* before = "2:00") {
  const auto source = folder / "zones.src";
  // The "u" fixes the change in UTC, so it falls at the same instant whatever `before` is; only
  // the offset ahead of it differs.
  ASSERT_TRUE(replace_file_atomically(
      source, "Zone Test/Shift " + std::string(before) + " - TST 2027 Jan 11 0:00u\n" +
                  "  3:00 - TSTX\nZone Etc/UTC 0 - UTC\nLink Etc/UTC UTC\n"));
  const std::string command =
      "zic -b slim -d '" + folder.string() + "' '" + source.string() + "' 2>/dev/null";
  // zic has to be installed. A failed ASSERT leaves only this helper, and the calling test runs
  // on.
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(replace_file_atomically(folder / "zone1970.tab", "XX\t+0000+00000\tTest/Shift\n"));
  // Test/Old_Shift exists only as a link in this file, as zic is given no such name. The version
  // is the same on every write, so it cannot reveal a replaced database.
  ASSERT_TRUE(replace_file_atomically(folder / "tzdata.zi",
                                      "# version 2099a\nL Test/Shift Test/Old_Shift\n"));
}

// Both folders exist before the constructor body runs, as members are initialised first. The etc
// folder starts empty, so there is no localtime link until a test creates one.
struct Fixture {
  Fixture() { write_database(db.path()); }
  ZoneService service(const char* tz = "Test/Shift") {
    return ZoneService(db.path(), std::string(tz), etc.path() / "localtime");
  }
  TempFolder db;
  TempFolder etc;
};

TEST(ZoneRulesAnswer, PeriodsOfEachZoneAskedAndOfTheUsersZone) {
  Fixture f;
  ZoneService zones = f.service();
  const json got =
      json::parse(zones.answer({{"Test/Old_Shift", "Nowhere/Land", "../etc"}, kJan2027Ms, false}));
  EXPECT_EQ(got["version"], "2099a");
  EXPECT_EQ(got["system"], "Test/Shift");
  EXPECT_EQ(got["from"], kJan2027Ms - 8 * kDayMs);
  EXPECT_EQ(got["until"], kJan2027Ms + 800 * kDayMs);
  // A period is its start, its offset in minutes and its abbreviation: 2:00 gives 120 and 3:00
  // gives 180. The first one starts at the span's own beginning, 8 days before the time asked
  // about.
  const json periods = json::array({json::array({kJan2027Ms - 8 * kDayMs, 120, "TST"}),
                                    json::array({kJan2027Ms + 10 * kDayMs, 180, "TSTX"})});
  EXPECT_EQ(got["zones"]["Test/Shift"], periods) << "the user's zone comes with every answer";
  EXPECT_EQ(got["zones"]["Test/Old_Shift"], periods) << "an old name through its link";
  // A name without rules is answered with null, and one bad name does not spoil the rest of the
  // answer.
  EXPECT_TRUE(got["zones"]["Nowhere/Land"].is_null());
  EXPECT_TRUE(got["zones"]["../etc"].is_null());
  EXPECT_FALSE(got.contains("names"));
  const json listed = json::parse(zones.answer({{}, kJan2027Ms, true}));
  EXPECT_EQ(listed["names"], json::array({"Test/Shift"}));
  EXPECT_EQ(listed["links"], (json{{"Test/Old_Shift", "Test/Shift"}}));
  // Every listed zone comes with its rules, also when the user's zone is another.
  ZoneService in_utc = f.service("UTC");
  const json all = json::parse(in_utc.answer({{}, kJan2027Ms, true}));
  EXPECT_EQ(all["zones"]["Test/Shift"], periods);
}

TEST(ZoneRulesAnswer, ChangesOfTheZonesAskedAboutAndOfTheUsersZoneAreNoticedOnce) {
  Fixture f;
  // With no TZ value and no localtime link, the user's zone falls back to UTC.
  ZoneService zones(f.db.path(), std::nullopt, f.etc.path() / "localtime");
  EXPECT_EQ(zones.system_zone(), "UTC");
  // Asking first makes Test/Shift one of the zones asked about. The rewrite below leaves UTC's
  // rules as they were, so this zone alone has to give the change away.
  zones.answer({{"Test/Shift"}, kJan2027Ms, false});
  EXPECT_FALSE(zones.changed());
  // The database is replaced under the running widget (an upgrade).
  write_database(f.db.path(), "1:00");
  EXPECT_TRUE(zones.changed());
  EXPECT_FALSE(zones.changed()) << "noticed once";
  const json got = json::parse(zones.answer({{"Test/Shift"}, kJan2027Ms, false}));
  // Index 0 is the first period and 1 its offset, now 60 because the rewritten zone starts at
  // 1:00.
  EXPECT_EQ(got["zones"]["Test/Shift"][0][1], 60);
  // The user picks another zone.
  std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Almaty", f.etc.path() / "localtime");
  // No database file changed this time; the new link alone counts as a change, and the zone's name
  // is read from its target.
  EXPECT_TRUE(zones.changed());
  EXPECT_EQ(zones.system_zone(), "Asia/Almaty");
}

TEST(ZoneRulesCommand, ArgumentsAreCheckedBeforeAnyFileIsRead) {
  FakeHost host;
  for (const char* bad :
       {R"([])", R"({})", R"({"at": "now"})", R"({"at": 1e300})", R"({"at": 0, "zones": "UTC"})",
        R"({"at": 0, "zones": [1]})", R"({"at": 0, "names": 1})"}) {
    EXPECT_FALSE(dispatch_command(*host.app, "zone_rules", json::parse(bad))) << bad;
  }
  json many = json::array();
  // The <= adds one entry more than the limit. All are the same name, so repeats count towards it
  // too.
  for (size_t i = 0; i <= kMaxZonesAsked; ++i) many.push_back("UTC");
  EXPECT_FALSE(dispatch_command(*host.app, "zone_rules", {{"at", 0}, {"zones", many}}));
  auto fine = dispatch_command(*host.app, "zone_rules", {{"at", 0}, {"zones", {"UTC"}}});
  ASSERT_TRUE(fine);
  EXPECT_TRUE(json::parse(fine.value())["zones"].contains("UTC"));
}

TEST(ZonesEvent, ADatabaseReplacedUnderTheWidgetIsToldThePageAtTheNextMinute) {
  TempFolder db;
  write_database(db.path());
  FakeHost host;
  host.environment.vars["TZDIR"] = db.path().string();
  host.environment.vars["TZ"] = "Test/Shift";
  // The App is built anew because TZDIR and TZ were set after FakeHost had made its own.
  host.app = std::make_unique<App>(Platform{host.shell, host.loop, host.environment,
                                            host.login_items, host.url_opener, host.tray,
                                            host.hotkey, host.keybindings, host.minute_clock,
                                            host.resident_memory, host.desktop_settings});
  dispatch_command(*host.app, "zone_rules", {{"at", kJan2027Ms}, {"zones", {"Test/Shift"}}});
  host.minute_clock.fire();
  write_database(db.path(), "1:00");
  host.minute_clock.fire();
  host.minute_clock.fire();
  // Three minutes give four events: the second minute sends zones ahead of its minute event, and
  // the third no longer repeats it. The zones event carries an empty object, not the new rules.
  EXPECT_EQ(host.window.calls, (std::vector<std::string>{"emit minute {}", "emit zones {}",
                                                         "emit minute {}", "emit minute {}"}));
}

}  // namespace
}  // namespace zwc
