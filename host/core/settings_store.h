// The host's copy of the face's settings and the window's preferences on
// disk: the copy's numbering, the short wait that gathers a burst of saves,
// the write and what the card says while it fails, and the storage given up
// and taken back while another process holds it.
#pragma once

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/app.h"
#include "core/settings_copy.h"

namespace zwc {

// [load_settings] The face's settings at start: the host's copy as {"stamp",
// "settings", "native"} when it is newer than what web storage holds, else
// null.
std::string settings_copy_if_newer(App& app, const WebRecords& web);
// [save_settings] Takes a save of the face (either record may be absent) and answers its
// stamp; the copy is written a moment later, so that a burst of saves (a
// slider being dragged) makes one write. Nothing is kept, and the answer is
// null, while the storage is not this process's.
std::string keep_settings_copy(App& app, std::optional<nlohmann::json> settings,
                               std::optional<nlohmann::json> os);
// Writes whatever is still waiting: a save of the face and window.json
// (also before the program ends). While a write fails the card says why,
// and it is tried again every few seconds.
void write_settings(App& app);
// Writes window.json now (state->prefs), or keeps it waiting as above.
void save_window_prefs(App& app);
// Reads the host's copy from disk (settings_copy.h): a copy with bad parts
// is repaired, one that cannot be used at all is renamed aside with the
// date (`now`), never written over; both leave a line on stderr.
std::optional<SettingsCopy> read_settings_file(const std::filesystem::path& file,
                                               const DebugLog& log, std::time_t now);
// While another process holds the storage: saves are answered but not kept.
void release_settings_storage(App& app);
// The storage is this process's again: the copy is read anew (the older
// process may have written it since the start) and saves are kept.
void take_settings_storage(App& app);

}  // namespace zwc
