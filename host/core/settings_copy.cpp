#include "core/settings_copy.h"

#include "freedesktop/bounded_json.h"

namespace zwc {
namespace {

using json = nlohmann::json;
using Verdict = SettingsCopyReading::Verdict;

// A record: an object, or null while the face has not saved it. Anything
// else is left out (null), and the face starts that record afresh.
json record_of(json& file, const char* name, bool& repaired) {
  const auto found = file.find(name);
  if (found == file.end() || found->is_null()) return json();
  if (!found->is_object()) {
    repaired = true;
    return json();
  }
  return std::move(*found);
}

}  // namespace

SettingsCopyReading read_settings_copy(std::string_view text) {
  bool repaired = false;
  json file = parse_pruned_json(text, kStoredJsonBounds, repaired);
  if (!file.is_object()) return {};
  SettingsCopy copy;
  // Without a usable number the copy counts as the oldest save: it still
  // fills a web storage that lost its records, and never overrides one.
  const auto stamp = file.find("stamp");
  if (stamp != file.end() && stamp->is_number_unsigned()) {
    copy.stamp = stamp->get<uint64_t>();
  } else {
    repaired = true;
  }
  copy.settings = record_of(file, "settings", repaired);
  copy.os = record_of(file, "native", repaired);
  return {repaired ? Verdict::kRepaired : Verdict::kWhole, std::move(copy)};
}

std::optional<SettingsCopy> decode_settings_copy(std::string_view text) {
  return read_settings_copy(text).copy;
}

std::filesystem::path set_aside_name(const std::filesystem::path& file, const std::tm& at) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &at);
  return file.parent_path() / (file.filename().string() + ".bad-" + stamp);
}

std::string encode_settings_copy(const SettingsCopy& copy) {
  json file = json::object();
  file["stamp"] = copy.stamp;
  file["settings"] = copy.settings;
  file["native"] = copy.os;
  return file.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
}

RecordSource choose_settings_source(const WebRecords& web,
                                    const std::optional<SettingsCopy>& copy) {
  if (!copy || copy->settings.is_null()) return RecordSource::kWebStorage;
  if (!web.has_settings || !web.stamp) return RecordSource::kCopy;
  // Equal stamps keep web storage: 7 against 7 stays there, 7 against 8 takes the copy.
  return *web.stamp < copy->stamp ? RecordSource::kCopy : RecordSource::kWebStorage;
}

}  // namespace zwc
