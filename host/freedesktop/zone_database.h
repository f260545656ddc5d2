// The system's time zone database: the compiled zone files under
// /usr/share/zoneinfo (or the folder TZDIR names, as for the C library), its
// tables of zones, its links from old names to current ones, and the user's
// own zone.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "freedesktop/zone_rules.h"

namespace zwc {

inline constexpr const char* kSystemZoneFolder = "/usr/share/zoneinfo";
inline constexpr const char* kLocalTimeLink = "/etc/localtime";

// Whether a text can name a zone: "Europe/Berlin", "Etc/GMT+5", "UTC". Only
// such names are ever turned into paths, so a name from the page cannot
// reach outside the database's folder.
bool is_zone_name(std::string_view name);

class ZoneDatabase {
 public:
  explicit ZoneDatabase(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // A zone's rules, also under a name the database lists as a link to
  // another; nothing for a name the database does not hold.
  std::optional<ZoneRules> rules(std::string_view name) const;

  // The zones a user picks from, by their current names: zone1970.tab, else
  // zone.tab; sorted.
  std::vector<std::string> zone_names() const;

  // Old names and the zones they stand for ("Europe/Kiev" -> "Europe/Kyiv"),
  // from the database's source summary, tzdata.zi.
  const std::map<std::string, std::string>& links() const;

  // The release of the data ("2025b"), or empty when the folder does not say.
  std::string version() const;

  // A text that changes whenever one of these zones' files or the tables
  // change: their sizes, times and inodes.
  std::string stamp(const std::vector<std::string>& names) const;

 private:
  std::filesystem::path folder_;
  // tzdata.zi is some 100 KiB: its links are read again only when the file
  // changes (its size, time and inode).
  mutable std::string links_stamp_;
  mutable std::map<std::string, std::string> links_;
};

// The database folder: TZDIR when it names one, else the system's.
std::filesystem::path zone_folder(const std::optional<std::string>& tzdir);

// The user's own zone: TZ when it names a zone (":Europe/Berlin", or a file
// of the database), else the zone /etc/localtime links to, else "UTC".
std::string system_zone_name(const std::optional<std::string>& tz,
                             const std::filesystem::path& local_time_link,
                             const std::filesystem::path& folder);

}  // namespace zwc
