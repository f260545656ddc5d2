// The window preferences: where the user left the widget and whether it
// stays on top. Kept in memory in AppState (core/app_state.h) and in
// window.json.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zwc {

inline constexpr const char* kPrefsFileName = "window.json";

struct Prefs {
  // Outer top-left corner of the window, physical desktop pixels.
  std::optional<int32_t> px;
  std::optional<int32_t> py;
  bool always_on_top = false;
  bool operator==(const Prefs&) const = default;
};

// Decodes the file's bytes. Any problem (invalid UTF-8, a malformed or
// incomplete record, text after it) gives the defaults: the file is small
// and rewritten on the next save, so a partial record is worth nothing.
Prefs decode_prefs(std::string_view bytes);

// The file's exact text: five lines, no line break after the last.
std::string encode_prefs(const Prefs& prefs);

// Reads and decodes the file; defaults when it is missing or unreadable.
Prefs read_prefs(const std::filesystem::path& path);

// Writes the record to the file. The file is replaced atomically, so a
// crash leaves the old record or the new one; false (with the system's
// error number in `error`) when it could not be written. Only the
// event-loop thread saves, so no two writes overlap.
bool save_prefs(const std::filesystem::path& path, const Prefs& prefs, int* error = nullptr);

}  // namespace zwc
