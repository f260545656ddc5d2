/*
 * Turns a checked question about time zones into a JSON answer, and tells when an earlier answer
 * may be out of date. decode_zone_question builds the ZoneQuestion that answer takes. Zone names
 * gather in asked_, which only grows, and current_stamp joins the user's zone with the database's
 * stamp for those names. Both answer and changed store the result in stamp_, so changed compares
 * against whichever of them ran last.
 */
#include "core/zone_service.h"

#include <cmath>
#include <utility>

#include "core/command_args.h"

namespace zwc {
namespace {

using json = nlohmann::json;

constexpr const char* kCommand = "zone_rules";
// Instants the page may ask about: 1900 to 2200, in ms.
constexpr double kEarliestMs = -2208988800000.0;
constexpr double kLatestMs = 7258118400000.0;

// C++ division drops the fraction towards zero, which is too late for instants before 1970: -1500
// / 1000 gives -1, and the correction makes it -2.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

json periods_json(const ZoneRules& rules, int64_t from_ms, int64_t to_ms) {
  json out = json::array();
  for (const ZonePeriod& p : periods_between(rules, floor_div(from_ms, 1000), to_ms / 1000)) {
    // A period already running when the span opens is cut to start at from_ms.
    const int64_t start = std::max(p.start * 1000, from_ms);
    // Every offset in use is whole minutes; older local mean times are rounded.
    const auto minutes = static_cast<int64_t>(std::lround(p.type.offset / 60.0));
    out.push_back(json::array({start, minutes, p.type.abbr}));
  }
  return out;
}

}  // namespace

ZoneService::ZoneService(std::filesystem::path folder, std::optional<std::string> tz,
                         std::filesystem::path local_time_link)
    : database_(std::move(folder)),
      tz_(std::move(tz)),
      local_time_link_(std::move(local_time_link)) {
  // Gives the first changed() something to compare with; asked_ is still empty here.
  stamp_ = current_stamp();
}

ZoneService ZoneService::from_environment(const Environment& environment) {
  return ZoneService(zone_folder(environment.get_env("TZDIR")), environment.get_env("TZ"),
                     kLocalTimeLink);
}

std::string ZoneService::system_zone() const {
  return system_zone_name(tz_, local_time_link_, database_.folder());
}

std::string ZoneService::current_stamp() const {
  return system_zone() + " " +
         database_.stamp(std::vector<std::string>(asked_.begin(), asked_.end()));
}

std::string ZoneService::answer(const ZoneQuestion& question) {
  const int64_t from = question.at_ms - kZoneSpanBeforeMs;
  const int64_t until = question.at_ms + kZoneSpanAfterMs;
  const std::string system = system_zone();
  json zones = json::object();
  // `watch`: the zone's file is looked at every minute. The database's whole
  // list is not: an upgrade also replaces the tables, which are.
  auto add = [&](const std::string& name, bool watch) {
    // A name asked for twice, or also found in the list, is read once. The question's zones go
    // first so that they are watched even when the list holds them too.
    if (zones.contains(name)) return;
    // Only names the database could hold are remembered and watched.
    if (watch && is_zone_name(name) && asked_.size() < kMaxZonesAsked) asked_.insert(name);
    auto rules = database_.rules(name);
    // A zone without rules stays in the answer as null.
    zones[name] = rules ? periods_json(*rules, from, until) : json(nullptr);
  };
  for (const std::string& name : question.zones) add(name, true);
  add(system, true);
  std::vector<std::string> listed;
  if (question.names) {
    // The search shows every zone of the list with its time.
    listed = database_.zone_names();
    for (const std::string& name : listed) add(name, false);
  }
  json out = json::object();
  out["version"] = database_.version();
  out["system"] = system;
  out["from"] = from;
  out["until"] = until;
  out["zones"] = std::move(zones);
  if (question.names) {
    out["names"] = std::move(listed);
    out["links"] = database_.links();
  }
  // Taken after asked_ has grown, as the stamp depends on it; an earlier one could make the next
  // changed() report newly asked names as a change.
  stamp_ = current_stamp();
  // Invalid UTF-8 in a string is replaced; the default handler would throw.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool ZoneService::changed() {
  std::string now = current_stamp();
  if (now == stamp_) return false;
  // Storing the new stamp means each change is reported once.
  stamp_ = std::move(now);
  return true;
}

Result<ZoneQuestion> decode_zone_question(const json& args) {
  if (!args.is_object()) return Error{"invalid arguments for command zone_rules"};
  ZoneQuestion question;
  const auto zones = args.find("zones");
  if (zones != args.end()) {
    if (!zones->is_array() || zones->size() > kMaxZonesAsked) {
      return Error{invalid_args_message(kCommand, "zones", "expected a list of zone names")};
    }
    for (const json& zone : *zones) {
      if (!zone.is_string()) {
        return Error{invalid_args_message(kCommand, "zones", "expected a list of zone names")};
      }
      question.zones.push_back(zone.get<std::string>());
    }
  }
  auto at = required_number(args, kCommand, "at");
  if (!at) return Error{at.error()};
  // Checked before the cast, since converting a NaN or an out-of-range double to an integer is
  // undefined.
  if (!std::isfinite(at.value()) || at.value() < kEarliestMs || at.value() > kLatestMs) {
    return Error{invalid_args_message(kCommand, "at", "expected an instant in ms")};
  }
  question.at_ms = static_cast<int64_t>(at.value());
  const auto names = args.find("names");
  if (names != args.end() && !names->is_null()) {
    if (!names->is_boolean()) {
      return Error{invalid_args_message(kCommand, "names", "expected true or false")};
    }
    question.names = names->get<bool>();
  }
  return question;
}

}  // namespace zwc
