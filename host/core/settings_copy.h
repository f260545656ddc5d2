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
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zwc {

inline constexpr const char* kSettingsCopyFileName = "settings.json";

struct SettingsCopy {
  uint64_t stamp = 0;
  // The settings record and the face's native record (its opacity), each an
  // object or null while the face has not saved it yet.
  nlohmann::json settings;
  nlohmann::json native;
};

// What the face's web storage holds at start.
struct WebRecords {
  bool has_settings = false;
  std::optional<uint64_t> stamp;  // none for installs from before the copy existed
};

enum class RecordSource { kWebStorage, kCopy };

// Nothing when the text is not a whole copy (a missing, cut or foreign file).
std::optional<SettingsCopy> decode_settings_copy(std::string_view text);
std::string encode_settings_copy(const SettingsCopy& copy);

// The copy when it is there and newer than what web storage holds.
RecordSource choose_settings_source(const WebRecords& web, const std::optional<SettingsCopy>& copy);

}  // namespace zwc
