// The desktop's own accessibility and appearance settings, as the freedesktop
// Settings portal reports them, in the terms the face uses. The web engine
// reads none of them itself, so the host passes them on to the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/desktop_settings.h"

namespace zwc {

using PortalValue = DesktopSettingValue;

struct DesktopLook {
  std::optional<std::string> color_scheme;  // "dark", "light" or "none"
  std::optional<bool> high_contrast;
  std::optional<bool> reduced_motion;

  bool known() const { return color_scheme || high_contrast || reduced_motion; }
};

struct PortalKey {
  std::string_view space;
  std::string_view key;
};

// Every setting the widget reads, in the order it asks for them.
inline constexpr PortalKey kPortalKeys[] = {
    {"org.freedesktop.appearance", "color-scheme"},
    {"org.freedesktop.appearance", "contrast"},
    {"org.gnome.desktop.interface", "enable-animations"},
    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor"},
};

// Takes one setting into the look; true when the look changed. Settings the
// widget does not read and values of an unexpected type or range change nothing.
bool apply_portal_setting(DesktopLook& look, std::string_view space, std::string_view key,
                          const PortalValue& value);

// {"colorScheme":"dark","contrast":"high","reducedMotion":true} with the known members only.
std::string desktop_look_json(const DesktopLook& look);

// Follows the desktop's look through the platform's settings service: the
// page gets the look at each change, and the tray's clock icon follows the
// colour scheme.
void follow_desktop_look(App& app);

}  // namespace zwc
