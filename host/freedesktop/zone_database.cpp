/*
 * Reads time zone rules, names and links from a zoneinfo folder, and works out which zone the
 * system is set to. Names are checked with is_zone_name before they become part of a path in the
 * folder. A lookup tries the zone's own file first and then the link table, which is cached under
 * a stamp of tzdata.zi and read again when that stamp changes. The system zone comes from the
 * given TZ value, then the local time link, then the timezone file beside it, and is UTC when none
 * of them names one.
 */
#include "freedesktop/zone_database.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "freedesktop/atomic_file.h"

namespace zwc {
namespace {

namespace fs = std::filesystem;

// The largest zone file of the database is under 8 KiB; anything far larger
// is not one.
constexpr std::uintmax_t kMaxZoneFile = 256 * 1024;
constexpr size_t kMaxZoneName = 64;
// A link to a link is followed this far.
constexpr int kMaxLinkHops = 4;

bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '+';
}

std::vector<std::string> lines_of(const fs::path& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(std::move(line));
  return out;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; in >> field;) out.push_back(std::move(field));
  return out;
}

// Inode, size and modification time together show a file that was replaced as well as one edited
// in place. A missing file gives "-", so its appearing or vanishing changes the stamp too.
std::string file_stamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The zone a path inside a zoneinfo folder names ("…/zoneinfo/Asia/Almaty"
// gives "Asia/Almaty"; the "posix/" tree holds the same zones).
std::optional<std::string> name_in_zoneinfo(const std::string& path) {
  const std::string marker = "zoneinfo/";
  // The last marker is taken, so a folder of the same name higher up the path does not end up in
  // the zone name.
  const size_t at = path.rfind(marker);
  if (at == std::string::npos) return {};
  std::string name = path.substr(at + marker.size());
  if (name.rfind("posix/", 0) == 0) name = name.substr(6);
  if (!is_zone_name(name)) return {};
  return name;
}

// UTC goes by several names (Debian links /etc/localtime to Etc/UTC); the
// card names it as the engine and the catalogue do.
std::string plain_utc(std::string name) {
  for (const char* alias :
       {"Etc/UTC", "Etc/UCT", "Etc/Universal", "Etc/Zulu", "UCT", "Universal", "Zulu"}) {
    if (name == alias) return "UTC";
  }
  return name;
}

}  // namespace

bool is_zone_name(std::string_view name) {
  // Callers append the name to the database folder. As parts start with a letter, a name can be
  // neither absolute nor a climb out of it through "..".
  if (name.empty() || name.size() > kMaxZoneName) return false;
  size_t start = 0;
  // The "<=" gives a trailing slash its empty last part: for "Asia/" the second round starts at 5,
  // the size, and rejects the name. For "UTC" start becomes 4, past the size of 3, and the loop
  // ends.
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    // No empty part, no "." or "..", and parts start with a letter.
    if (part.empty() ||
        !((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'))) {
      return false;
    }
    if (!std::all_of(part.begin(), part.end(), name_char)) return false;
    start = end + 1;
  }
  return true;
}

ZoneDatabase::ZoneDatabase(fs::path folder) : folder_(std::move(folder)) {}

std::optional<ZoneRules> ZoneDatabase::rules(std::string_view name) const {
  std::string current(name);
  // Round 0 tries the name itself, so up to four link targets are tried after it. The bound also
  // ends a circle of links.
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (!is_zone_name(current)) return {};
    const fs::path path = folder_ / current;
    std::error_code ec;
    // The size is checked before reading, so an oversized file is not loaded. A file that fails
    // here or does not parse falls through to the link table.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) <= kMaxZoneFile && !ec) {
      std::string bytes;
      if (read_whole_file(path, bytes)) {
        if (auto parsed = parse_zone_file(bytes)) return parsed;
      }
    }
    // A database without the old names' files may still list them as links.
    const auto& link_table = links();
    const auto link = link_table.find(current);
    if (link == link_table.end()) return {};
    current = link->second;
  }
  return {};
}

std::vector<std::string> ZoneDatabase::zone_names() const {
  // The set merges the two tables, dropping names listed in both, and returns them in sorted
  // order.
  std::set<std::string> names;
  for (const char* table : {"zone1970.tab", "zone.tab"}) {
    for (const std::string& line : lines_of(folder_ / table)) {
      if (line.empty() || line[0] == '#') continue;
      const auto fields = fields_of(line);
      // The zone name is the third column; what follows it on the line is ignored.
      if (fields.size() >= 3 && is_zone_name(fields[2])) names.insert(fields[2]);
    }
  }
  return {names.begin(), names.end()};
}

const std::map<std::string, std::string>& ZoneDatabase::links() const {
  const fs::path summary = folder_ / "tzdata.zi";
  // The stamp is taken before the file is read. If the file changes in between, the older stamp is
  // stored with the newer content, and the next call reads it again.
  std::string stamp = file_stamp(summary);
  if (stamp == links_stamp_) return links_;
  std::map<std::string, std::string> out;
  for (const std::string& line : lines_of(summary)) {
    if (line.rfind("L ", 0) != 0) continue;
    const auto fields = fields_of(line);
    if (fields.size() == 3 && is_zone_name(fields[1]) && is_zone_name(fields[2])) {
      // A link line holds the target first and the alias second, and the map goes from alias to
      // target: "L Europe/London GB" stores "Europe/London" under "GB".
      out[fields[2]] = fields[1];
    }
  }
  links_ = std::move(out);
  links_stamp_ = std::move(stamp);
  return links_;
}

std::string ZoneDatabase::version() const {
  std::ifstream in(folder_ / "tzdata.zi");
  std::string first;
  std::getline(in, first);
  const std::string marker = "# version ";
  if (first.rfind(marker, 0) != 0) return {};
  std::string version = first.substr(marker.size());
  // The text counts as a version only when it is short and made of name characters; otherwise the
  // result is empty, as it is without the file.
  if (version.size() > 16 || !std::all_of(version.begin(), version.end(), name_char)) return {};
  return version;
}

// Callers can compare two stamps to see whether the tables or the files of the given zones
// changed. Names that are no zone names add nothing.
std::string ZoneDatabase::stamp(const std::vector<std::string>& names) const {
  std::string out = file_stamp(folder_ / "tzdata.zi") + " " + file_stamp(folder_ / "zone1970.tab");
  for (const std::string& name : names) {
    if (is_zone_name(name)) out += " " + file_stamp(folder_ / name);
  }
  return out;
}

fs::path zone_folder(const std::optional<std::string>& tzdir) {
  std::error_code ec;
  // A folder that is unset, empty or not there falls back to the system's.
  if (tzdir && !tzdir->empty() && fs::is_directory(*tzdir, ec)) return fs::path(*tzdir);
  return fs::path(kSystemZoneFolder);
}

namespace {

std::string system_zone_file_name(const std::optional<std::string>& tz,
                                  const fs::path& local_time_link, const fs::path& folder) {
  std::error_code ec;
  if (tz && !tz->empty()) {
    // TZ may carry a leading colon, which is not part of the name.
    std::string value = (*tz)[0] == ':' ? tz->substr(1) : *tz;
    if (!value.empty() && value[0] == '/') {
      // Links are resolved first, so a path such as /etc/localtime can lead to a zone; if the
      // resolved path names none, the path as written is tried. A value like "<+05>-5" is neither
      // path nor name and leaves the choice to the system's files.
      if (auto name = name_in_zoneinfo(fs::weakly_canonical(value, ec).string())) return *name;
      if (auto name = name_in_zoneinfo(value)) return *name;
    } else if (is_zone_name(value)) {
      return value;
    }
  }
  // Debian, Fedora, Arch and systemd's timedatectl keep /etc/localtime as a
  // link into the database.
  const fs::path target = fs::read_symlink(local_time_link, ec);
  if (!ec) {
    // A relative target counts from the link's own folder: "../usr/share/zoneinfo/Asia/Almaty" in
    // /etc becomes "/usr/share/zoneinfo/Asia/Almaty".
    const fs::path absolute =
        target.is_absolute() ? target : local_time_link.parent_path() / target;
    if (auto name = name_in_zoneinfo(absolute.lexically_normal().string())) return *name;
  }
  // Older systems copy the file and name the zone in /etc/timezone.
  const auto lines = lines_of(local_time_link.parent_path() / "timezone");
  if (!lines.empty()) {
    const auto fields = fields_of(lines[0]);
    // The name is taken only when the line holds a single word and the database has a file for it.
    if (fields.size() == 1 && is_zone_name(fields[0]) && fs::exists(folder / fields[0], ec)) {
      return fields[0];
    }
  }
  return "UTC";
}

}  // namespace

std::string system_zone_name(const std::optional<std::string>& tz, const fs::path& local_time_link,
                             const fs::path& folder) {
  // The alias step is applied to the result of every source, so "Etc/UTC" from TZ and from the
  // link both come out as "UTC".
  return plain_utc(system_zone_file_name(tz, local_time_link, folder));
}

}  // namespace zwc
