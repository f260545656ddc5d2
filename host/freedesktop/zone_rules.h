// A zone's rules as the system's time zone database compiles them (the TZif
// files under /usr/share/zoneinfo, RFC 8536), and the offsets they give over
// a span of time. Pure: the bytes of the file come in, nothing is read here.
//
// The clocks follow the system's database rather than the web engine's
// built-in copy: the engine's rules are years old (zones such as
// Asia/Almaty, America/Mexico_City or Africa/Cairo have changed since),
// while the database is updated with the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zwc {

// One kind of local time a zone uses: its offset east of UTC in seconds, its
// abbreviation ("CET", or a number such as "+05" where the zone has none),
// and whether it is summer time.
struct LocalTimeType {
  int32_t offset = 0;
  bool dst = false;
  std::string abbr;
  bool operator==(const LocalTimeType&) const = default;
};

// The rule the file's footer gives for every instant after its last listed
// transition (a POSIX TZ string such as "CET-1CEST,M3.5.0,M10.5.0/3").
struct RecurringRule {
  // A day of the year a change happens on, with the local time of day in
  // seconds (it may be negative or past 24 hours).
  struct When {
    enum Kind { kJulianNoLeap, kDayOfYear, kMonthWeekDay } kind = kMonthWeekDay;
    int day = 0;  // J: 1-365, plain: 0-365, M: weekday 0 (Sunday)-6
    int month = 0;
    int week = 0;  // 1-5, 5 meaning the last
    int32_t time = 7200;
  };
  LocalTimeType standard;
  std::optional<LocalTimeType> summer;  // with `starts` and `ends`
  When starts;
  When ends;
};

// Reads a POSIX TZ string; nothing when it is malformed.
std::optional<RecurringRule> parse_recurring_rule(std::string_view text);

struct ZoneRules {
  // Transition instants (seconds since the epoch, ascending) and the type
  // that begins at each.
  std::vector<int64_t> transitions;
  std::vector<size_t> transition_types;
  std::vector<LocalTimeType> types;
  // The type before the first transition.
  size_t initial_type = 0;
  std::optional<RecurringRule> after_last;
};

// Reads a TZif file (version 1 to 4); nothing when the bytes are not one.
std::optional<ZoneRules> parse_zone_file(std::string_view bytes);

// One stretch of constant local time: from `start` (seconds since the epoch)
// until the next period's start.
struct ZonePeriod {
  int64_t start = 0;
  LocalTimeType type;
  bool operator==(const ZonePeriod&) const = default;
};

// The periods covering [from, to]: the first starts at `from` (the type in
// force then), each later one at a change of offset or abbreviation within
// the span. A change of the summer flag alone changes nothing the clock shows
// and starts no period.
std::vector<ZonePeriod> periods_between(const ZoneRules& rules, int64_t from, int64_t to);

}  // namespace zwc
