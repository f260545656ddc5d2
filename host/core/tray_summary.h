// The clocks' summary under the tray tooltip's title: the page sends one
// line per clock ("London 2:05 PM") through `set_tray_summary`.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/app.h"
#include "platform/result.h"
#include "platform/tray.h"

namespace zwc {

inline constexpr size_t kTraySummaryMaxChars = 400;

// The "text" argument: a string of at most 400 characters without control
// characters other than line feeds. A failure carries the rejection text.
Result<std::string> decode_tray_summary(const nlohmann::json& args);

// The optional "panel" argument, the clock shown in the panel: an object of
// "label" and "guide" (at most 64 characters each), "hours" and "minutes"
// (at most 8 each), all without control characters, and the boolean "half".
// Absent or null: none.
Result<std::optional<PanelTime>> decode_panel_time(const nlohmann::json& args);

// The tooltip: the product name, and the summary below it when there is one.
std::string tray_tooltip(const std::string& summary);

// Shows the summary and the panel's clock in whichever tray is in use; a
// failure is ignored.
void set_tray_summary(App& app, const std::string& summary, const std::optional<PanelTime>& panel);

}  // namespace zwc
