// The one-time preparation after the shell has created the (hidden) main
// window: preferences, state, placement, show fallback, tray and hotkey.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app.h"

namespace zwc {

inline constexpr const char* kBuildFailureMessage = "error while running " ZWC_PRODUCT_NAME;
inline constexpr const char* kSetupFailurePrefix = "Failed to setup app: ";
inline constexpr const char* kMissingWindowMessage = "main window";

// The window is shown this long after setup even if the page never says it
// is ready, so a broken page still leaves a reachable widget.
inline constexpr std::chrono::milliseconds kShowFallbackDelay{2500};

struct SetupOutcome {
  enum class Kind { kOk, kFailed, kMissingWindow };
  Kind kind = Kind::kOk;
  // Why setup failed (kFailed only).
  std::string error;

  bool ok() const { return kind == Kind::kOk; }
  // The message the program stops with: "Failed to setup app: <error>" or
  // "main window"; empty on success.
  std::string fatal_message() const;
};

// Runs the setup steps in order; tray_icon_png is the tray icon image.
SetupOutcome run_setup(App& app, const std::vector<uint8_t>& tray_icon_png);

}  // namespace zwc
