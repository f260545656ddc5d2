// The system's zone files and their recurring rules, read without the C
// library: each case is a zone compiled by the database's own compiler (zic)
// into a folder of the test's, or a rule string as the files' footers carry.
#include "freedesktop/zone_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "freedesktop/atomic_file.h"
#include "freedesktop/zone_database.h"

namespace zwc {
namespace {

using testing::TempFolder;

// 2027-01-01T00:00:00Z and friends, in seconds.
constexpr int64_t kJan2027 = 1798761600;
constexpr int64_t kDay = 86400;

constexpr char kSource[] =
    R"(# A made-up zone that moves from UTC+2 to UTC+3 on 11 January 2027 at 00:00 UTC.
Zone Test/Shift 2:00 - TST 2027 Jan 11 2:00
                3:00 - TSTX
# Central Europe's rules since 1996.
Rule EU 1981 max - Mar lastSun 1:00u 1:00 S
Rule EU 1996 max - Oct lastSun 1:00u 0 -
Zone Test/Central 1:00 EU CE%sT
Link Test/Central Test/Old_Central
)";

// Compiles kSource into `folder` in the given bloat mode ("slim" keeps only
// the footer's rule for the future, "fat" lists transitions up to 2037).
void compile(const std::filesystem::path& folder, const char* bloat) {
  const auto source = folder / "zones.src";
  ASSERT_TRUE(replace_file_atomically(source, kSource));
  const std::string command = "zic -b " + std::string(bloat) + " -d '" + folder.string() + "' '" +
                              source.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "zic (libc-bin) compiles the fixture";
}

std::vector<ZonePeriod> periods(const std::filesystem::path& folder, const char* zone, int64_t from,
                                int64_t to) {
  std::string bytes;
  EXPECT_TRUE(read_whole_file(folder / zone, bytes)) << zone;
  auto rules = parse_zone_file(bytes);
  EXPECT_TRUE(rules) << zone;
  return rules ? periods_between(*rules, from, to) : std::vector<ZonePeriod>{};
}

ZonePeriod period(int64_t start, int32_t offset, bool dst, const char* abbr) {
  return {start, {offset, dst, abbr}};
}

TEST(ZoneFiles, AMadeUpChangeIsFoundToTheSecondInSlimAndFatFiles) {
  for (const char* bloat : {"slim", "fat"}) {
    TempFolder folder;
    compile(folder.path(), bloat);
    const int64_t change = kJan2027 + 10 * kDay;
    EXPECT_EQ(
        periods(folder.path(), "Test/Shift", kJan2027, kJan2027 + 30 * kDay),
        (std::vector{period(kJan2027, 7200, false, "TST"), period(change, 10800, false, "TSTX")}))
        << bloat;
    // A span that ends just before the change has one period; one that
    // starts at it has the new one only.
    EXPECT_EQ(periods(folder.path(), "Test/Shift", kJan2027, change - 1).size(), 1u) << bloat;
    EXPECT_EQ(periods(folder.path(), "Test/Shift", change, change + kDay),
              (std::vector{period(change, 10800, false, "TSTX")}))
        << bloat;
  }
}

TEST(ZoneFiles, SummerTimeFollowsTheListAndThenTheFootersRule) {
  // 2027 lies inside a fat file's list and after a slim file's; 2040 is after both.
  const int64_t jan2040 = 2208988800;
  for (const char* bloat : {"slim", "fat"}) {
    TempFolder folder;
    compile(folder.path(), bloat);
    EXPECT_EQ(periods(folder.path(), "Test/Central", kJan2027, kJan2027 + 365 * kDay),
              (std::vector{period(kJan2027, 3600, false, "CET"),
                           period(1806195600, 7200, true, "CEST"),    // 2027-03-28T01:00Z
                           period(1824944400, 3600, false, "CET")}))  // 2027-10-31T01:00Z
        << bloat;
    EXPECT_EQ(periods(folder.path(), "Test/Central", jan2040, jan2040 + 365 * kDay),
              (std::vector{period(jan2040, 3600, false, "CET"),
                           period(2216250000, 7200, true, "CEST"),    // 2040-03-25T01:00Z
                           period(2234998800, 3600, false, "CET")}))  // 2040-10-28T01:00Z
        << bloat;
  }
}

TEST(ZoneFiles, DamagedFilesAreRefused) {
  TempFolder folder;
  compile(folder.path(), "slim");
  std::string bytes;
  ASSERT_TRUE(read_whole_file(folder.path() / "Test/Central", bytes));
  ASSERT_TRUE(parse_zone_file(bytes));
  for (size_t cut : {size_t{0}, size_t{10}, size_t{44}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(parse_zone_file(std::string_view(bytes).substr(0, cut))) << "cut at " << cut;
  }
  std::string wrong = bytes;
  wrong[0] = 'X';
  EXPECT_FALSE(parse_zone_file(wrong));
  EXPECT_FALSE(parse_zone_file("TZif2" + std::string(100, '\xff')));
}

// Rules as the database's footers write them, each with its two changes in
// 2027 (UTC seconds) and the offsets before and after the first.
TEST(RecurringRules, ChangesOfEachKindOfRuleIn2027) {
  struct Case {
    const char* rule;
    int64_t first, second;
    int32_t before, after;
  } cases[] = {
      // Northern summer, the end given in summer time at 03:00.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1806195600, 1824944400, 3600, 7200},
      // Southern summer: the year starts in summer time.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1806768000, 1822492800, 39600, 36000},
      // Negative and zero change times (Greenland).
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 1806195600, 1824944400, -7200, -3600},
      // A change at 24:00 on the last Thursday (Egypt).
      {"EET-2EEST,M4.5.5/0,M10.5.4/24", 1809036000, 1824757200, 7200, 10800},
      // Julian days without 29 February, and days counted from 0.
      {"XST3XDT,J60/0,J300/0", 1803870000, 1824602400, -10800, -7200},
      {"XST3XDT,59/0,299/0", 1803870000, 1824602400, -10800, -7200},
  };
  for (const Case& c : cases) {
    auto rule = parse_recurring_rule(c.rule);
    ASSERT_TRUE(rule) << c.rule;
    ZoneRules rules;
    rules.types.push_back(rule->standard);
    rules.after_last = rule;
    const auto got = periods_between(rules, kJan2027, kJan2027 + 365 * kDay - 1);
    ASSERT_EQ(got.size(), 3u) << c.rule;
    EXPECT_EQ(got[0].type.offset, c.before) << c.rule;
    EXPECT_EQ(got[1].start, c.first) << c.rule;
    EXPECT_EQ(got[1].type.offset, c.after) << c.rule;
    EXPECT_EQ(got[2].start, c.second) << c.rule;
    EXPECT_EQ(got[2].type.offset, c.before) << c.rule;
  }
}

TEST(RecurringRules, FixedOffsetsAndMalformedRules) {
  auto india = parse_recurring_rule("IST-5:30");
  ASSERT_TRUE(india);
  EXPECT_EQ(india->standard, (LocalTimeType{19800, false, "IST"}));
  EXPECT_FALSE(india->summer);
  auto numeric = parse_recurring_rule("<+0545>-5:45");
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->standard, (LocalTimeType{20700, false, "+0545"}));
  for (const char* bad :
       {"", "CE", "CET", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0",
        "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0", "<+05", "CET-25",
        "CET-1CEST,J0,J365", "CET-1CEST,M3.5.0/200,M10.5.0", "CET-1CEST,M3.5.0,M10.5.0,"}) {
    EXPECT_FALSE(parse_recurring_rule(bad)) << bad;
  }
}

TEST(ZoneDatabaseFolder, ZonesLinksAndVersionFromTheFolder) {
  TempFolder folder;
  compile(folder.path(), "slim");
  ASSERT_TRUE(replace_file_atomically(folder.path() / "zone1970.tab",
                                      "# comment\nXX\t+0000+00000\tTest/Shift\n"
                                      "XY\t+0000+00000\tTest/Central\tcomment\n"));
  ASSERT_TRUE(replace_file_atomically(folder.path() / "tzdata.zi",
                                      "# version 2099z\nL Test/Central Test/Gone\n"));
  ZoneDatabase db(folder.path());
  EXPECT_EQ(db.zone_names(), (std::vector<std::string>{"Test/Central", "Test/Shift"}));
  EXPECT_EQ(db.version(), "2099z");
  EXPECT_EQ(db.links().at("Test/Gone"), "Test/Central");
  // An old name whose file is missing is found through the link; one the
  // compiler linked is a file of its own.
  EXPECT_TRUE(db.rules("Test/Gone"));
  EXPECT_TRUE(db.rules("Test/Old_Central"));
  EXPECT_FALSE(db.rules("Test/Nowhere"));
  EXPECT_FALSE(db.rules("zone1970.tab")) << "not a zone file";
}

TEST(ZoneDatabaseFolder, NamesThatCouldLeaveTheFolderAreNeverRead) {
  for (const char* ok : {"Europe/Berlin", "America/Argentina/Buenos_Aires", "Etc/GMT+5", "UTC",
                         "America/Port-au-Prince"}) {
    EXPECT_TRUE(is_zone_name(ok)) << ok;
  }
  for (const char* bad :
       {"", "../etc/passwd", "/etc/passwd", "Europe/../../etc/passwd", "Europe//Berlin", "Europe/",
        "./UTC", "Europe/Ber lin", "Europe\\Berlin", "-rf", "Europe/Berlin\n"}) {
    EXPECT_FALSE(is_zone_name(bad)) << bad;
  }
  EXPECT_FALSE(is_zone_name(std::string(65, 'A')));
  TempFolder folder;
  ASSERT_TRUE(replace_file_atomically(folder.path() / "inside", "TZif"));
  EXPECT_FALSE(ZoneDatabase(folder.path() / "sub").rules("../inside"));
}

TEST(SystemZone, FromTzFromTheLinkFromTheNamedFileOrUtc) {
  TempFolder etc;
  const auto link = etc.path() / "localtime";
  const std::filesystem::path folder = "/usr/share/zoneinfo";
  EXPECT_EQ(system_zone_name(std::nullopt, link, folder), "UTC");
  ASSERT_TRUE(replace_file_atomically(etc.path() / "timezone", "Asia/Almaty\n"));
  EXPECT_EQ(system_zone_name(std::nullopt, link, folder), "Asia/Almaty");
  std::filesystem::create_symlink("../usr/share/zoneinfo/America/Mexico_City", link);
  EXPECT_EQ(system_zone_name(std::nullopt, link, folder), "America/Mexico_City");
  EXPECT_EQ(system_zone_name(std::string(":Africa/Cairo"), link, folder), "Africa/Cairo");
  EXPECT_EQ(system_zone_name(std::string("Pacific/Fiji"), link, folder), "Pacific/Fiji");
  EXPECT_EQ(system_zone_name(std::string("/usr/share/zoneinfo/posix/Asia/Tokyo"), link, folder),
            "Asia/Tokyo");
  // An empty TZ or one that names no zone leaves the link to decide.
  EXPECT_EQ(system_zone_name(std::string(""), link, folder), "America/Mexico_City");
  EXPECT_EQ(system_zone_name(std::string("/tmp/x"), link, folder), "America/Mexico_City");
  // UTC by any of its names is plain UTC.
  EXPECT_EQ(system_zone_name(std::string("Etc/UTC"), link, folder), "UTC");
  EXPECT_EQ(system_zone_name(std::string(":Zulu"), link, folder), "UTC");
}

}  // namespace
}  // namespace zwc
