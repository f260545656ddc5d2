// The zone rules the host gives the page (the command zone_rules): for each
// zone it asks about, the offsets and abbreviations over a span around an
// instant, read from the system's time zone database, with the user's own
// zone. The page computes every clock from these, never from the web
// engine's older built-in rules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "freedesktop/zone_database.h"
#include "platform/environment.h"
#include "platform/result.h"

namespace zwc {

// Sent to the page when the database or the user's zone changed; the page
// then asks for its zones' rules again. The payload is {}.
inline constexpr const char* kZonesEvent = "zones";

// The span of a zone_rules answer around its instant: the scrubber's three
// days back with the planning's margin, and two years ahead with a margin.
inline constexpr int64_t kZoneSpanBeforeMs = 8LL * 86400000;
inline constexpr int64_t kZoneSpanAfterMs = 800LL * 86400000;
// What one question may ask: the page asks for its clocks and, for the
// search, for the catalogue's zones.
inline constexpr size_t kMaxZonesAsked = 2000;

struct ZoneQuestion {
  std::vector<std::string> zones;
  int64_t at_ms = 0;
  // Also every zone of the database's tables, with its names and links, for
  // the search.
  bool names = false;
};

class ZoneService {
 public:
  ZoneService(std::filesystem::path folder, std::optional<std::string> tz,
              std::filesystem::path local_time_link);
  // TZDIR, TZ and /etc/localtime, as the C library reads them.
  static ZoneService from_environment(const Environment& environment);

  // The answer as JSON: {"version", "system", "from", "until", "zones":
  // {name: [[start ms, offset in minutes, abbreviation], ...] or null},
  // and with `names`, the same for every zone of the tables, "names": [...]
  // and "links": {old: current}}.
  std::string answer(const ZoneQuestion& question);

  // The user's zone now.
  std::string system_zone() const;

  // True when the database's files of the zones asked about so far, its
  // tables or the user's zone have changed since the last answer or check.
  bool changed();

 private:
  std::string current_stamp() const;

  ZoneDatabase database_;
  std::optional<std::string> tz_;
  std::filesystem::path local_time_link_;
  std::set<std::string> asked_;
  std::string stamp_;
};

// Decodes the page's question {"zones": [...], "at": ms, "names": bool}.
Result<ZoneQuestion> decode_zone_question(const nlohmann::json& args);

}  // namespace zwc
