// The host's single shared state. Every reader and writer runs on the
// event-loop thread (commands, tray, hotkey, window events and timers are all
// delivered there), so it needs no lock.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "core/prefs.h"
#include "core/save_notice.h"
#include "core/settings_copy.h"
#include "core/team_launch.h"
#include "platform/geometry.h"

namespace zwc {

struct AppState {
  explicit AppState(std::filesystem::path path, Prefs initial = {})
      : prefs_path(std::move(path)),
        settings_path(prefs_path.parent_path() / kSettingsCopyFileName),
        prefs(initial) {}

  // window.json, chosen at start-up.
  const std::filesystem::path prefs_path;
  // The copy of the face's settings (settings_copy.h), as last saved.
  const std::filesystem::path settings_path;
  std::optional<SettingsCopy> settings;
  // False while another process of this user still holds the face's
  // storage: the face then shows the copy but its saves are not kept.
  bool settings_writable = true;
  // A save not yet written to settings_path.
  bool settings_dirty = false;
  Prefs prefs;
  // While the card has grown (a panel open) and the fit moved the window up
  // to keep it inside the work area: where the user had put the window, to
  // go back to once the card fits there again, and where the fit put it (a
  // window found anywhere else was moved by the user since).
  std::optional<PhysicalPosition> fit_home;
  PhysicalPosition fit_place;
  // A change of prefs not yet written to prefs_path.
  bool prefs_dirty = false;
  // Why the last write failed, as the card tells it; none once it succeeded.
  SaveFailure save_failure;
  // Set once the page said it is ready: team files given at launch wait
  // for it in team_waiting. team_exports: where each export the page has
  // been asked for goes, oldest first.
  bool page_ready = false;
  std::vector<TeamRequest> team_waiting;
  std::vector<std::filesystem::path> team_exports;
};

inline bool save_prefs(const AppState& state, int* error = nullptr) {
  return save_prefs(state.prefs_path, state.prefs, error);
}

}  // namespace zwc
