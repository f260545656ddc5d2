// The host's copy of the face's settings. The face keeps its settings in web
// storage, which the engine writes to disk lazily, seconds after a change: a
// crash or power cut in that time would lose the change. So each save of the
// face also reaches the host, which writes the same records at once and
// atomically to settings.json, beside window.json. At start the face asks
// which to trust: its web storage, or this copy.
//
// Every save gets the next number ("stamp"), which the face keeps beside its
// records in web storage; the copy is the newer one when web storage has no
// record, no stamp, or a smaller one.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zwc {

inline constexpr const char* kSettingsCopyFileName = "settings.json";

struct SettingsCopy {
  uint64_t stamp = 0;
  // The settings record and the face's OS record (its opacity; stored as "native"), each an
  // object or null while the face has not saved it yet.
  nlohmann::json settings;
  nlohmann::json os;
};

// What the face's web storage holds at start.
struct WebRecords {
  bool has_settings = false;
  std::optional<uint64_t> stamp;  // none for installs from before the copy existed
};

enum class RecordSource { kWebStorage, kCopy };

// What a copy on disk is worth. A part that is out of place (a stamp that
// is not a whole number, a record that is not an object, a value nested too
// deep or a string longer than any the face writes) is left out and the
// rest kept, as the face repairs its records; the face then repairs the
// records themselves. Unusable: the text is not an object of JSON at all (a
// cut or foreign file), so nothing in it can be kept.
struct SettingsCopyReading {
  enum class Verdict { kWhole, kRepaired, kUnusable };
  Verdict verdict = Verdict::kUnusable;
  std::optional<SettingsCopy> copy;  // none when unusable
};
SettingsCopyReading read_settings_copy(std::string_view text);

// The copy as read_settings_copy repairs it; nothing when it is unusable.
std::optional<SettingsCopy> decode_settings_copy(std::string_view text);

// The name an unusable copy is kept aside under, beside it, so that the
// next save does not write over what the user may still want back:
// "settings.json.bad-20270104-093000" (the given local time).
std::filesystem::path set_aside_name(const std::filesystem::path& file, const std::tm& at);
std::string encode_settings_copy(const SettingsCopy& copy);

// The copy when it is there and newer than what web storage holds.
RecordSource choose_settings_source(const WebRecords& web, const std::optional<SettingsCopy>& copy);

}  // namespace zwc
