// The host's single shared state. Every reader and writer runs on the
// event-loop thread (commands, tray, hotkey, window events and timers are all
// delivered there), so it needs no lock.
#pragma once

#include <filesystem>
#include <utility>

#include "core/prefs.h"

namespace zwc {

struct AppState {
  explicit AppState(std::filesystem::path path, Prefs initial = {})
      : prefs_path(std::move(path)), prefs(initial) {}

  // window.json, chosen at start-up.
  const std::filesystem::path prefs_path;
  Prefs prefs;
};

inline void save_prefs(const AppState& state) { save_prefs(state.prefs_path, state.prefs); }

}  // namespace zwc
