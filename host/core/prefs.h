// The window preferences: where the user left the widget and whether it
// stays on top. Kept in memory in AppState and in window.json.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings_copy.h"

namespace zwc {

inline constexpr const char* kPrefsFileName = "window.json";

struct Prefs {
  // Outer top-left corner of the window, physical desktop pixels.
  std::optional<int32_t> px;
  std::optional<int32_t> py;
  bool always_on_top = false;
  bool operator==(const Prefs&) const = default;
};

// The host's single shared state. Every reader and writer runs on the
// event-loop thread (commands, tray, hotkey, window events and timers are all
// delivered there), so it needs no lock.
struct AppState {
  explicit AppState(std::filesystem::path path, Prefs initial = {})
      : prefs_path(std::move(path)),
        settings_path(prefs_path.parent_path() / kSettingsCopyFileName),
        prefs(initial) {}

  const std::filesystem::path prefs_path;
  // The copy of the face's settings (settings_copy.h), as last saved.
  const std::filesystem::path settings_path;
  std::optional<SettingsCopy> settings;
  // False while another process of this user still holds the face's
  // storage: the face then shows the copy but its saves are not kept.
  bool settings_writable = true;
  // A save not yet written to settings_path.
  bool settings_dirty = false;
  // Window-move events seen so far; the snap waits for the last of a burst.
  uint64_t move_generation = 0;
  Prefs prefs;
};

// Decodes the file's bytes. Any problem (invalid UTF-8, a malformed or
// incomplete record, text after it) gives the defaults: the file is small
// and rewritten on the next save, so a partial record is worth nothing.
Prefs decode_prefs(std::string_view bytes);

// The file's exact text: five lines, no line break after the last.
std::string encode_prefs(const Prefs& prefs);

// Reads and decodes the file; defaults when it is missing or unreadable.
Prefs read_prefs(const std::filesystem::path& path);

// Writes the current record to the file under the preferences lock. The
// file is replaced atomically; failures are ignored and the record is
// written again on the next save.
void save_prefs(AppState& state);

}  // namespace zwc
