/*
 * Reads and writes the settings copy as one JSON object and decides whether it or web storage
 * supplies the settings. Decoding checks the shape, so the choice only has to compare stamps.
 */
#include "core/settings_copy.h"

namespace zwc {
namespace {

using json = nlohmann::json;

bool object_or_null(const json& value) { return value.is_object() || value.is_null(); }

}  // namespace

std::optional<SettingsCopy> decode_settings_copy(std::string_view text) {
  const json file = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!file.is_object()) return std::nullopt;
  const auto stamp = file.find("stamp");
  // A negative number would become a huge unsigned stamp below, so it is refused here.
  if (stamp == file.end() || !stamp->is_number_integer() || stamp->get<int64_t>() < 0) {
    return std::nullopt;
  }
  SettingsCopy copy;
  copy.stamp = stamp->get<uint64_t>();
  // A missing record becomes null, which the check below accepts.
  copy.settings = file.value("settings", json());
  copy.native = file.value("native", json());
  if (!object_or_null(copy.settings) || !object_or_null(copy.native)) return std::nullopt;
  return copy;
}

std::string encode_settings_copy(const SettingsCopy& copy) {
  json file = json::object();
  file["stamp"] = copy.stamp;
  file["settings"] = copy.settings;
  file["native"] = copy.native;
  // Ill-formed UTF-8 inside a string is replaced instead of making dump throw.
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
