/*
 * Turns raw settings-portal values into the face's own terms and passes them on. The callback
 * registered by follow_desktop_look feeds each value through apply_portal_setting into one
 * DesktopLook that it keeps between calls. Only a value that changes that look goes further: the
 * whole look is sent to the window as JSON, then a known colour scheme to the tray.
 */
#include "core/desktop_look.h"

#include <nlohmann/json.hpp>

namespace zwc {

namespace {

template <typename T>
bool assign(std::optional<T>& field, T value) {
  // An empty field equals no value, so the first report counts as a change even when it is false.
  if (field == value) return false;
  field = std::move(value);
  return true;
}

const uint32_t* as_number(const PortalValue& value) { return std::get_if<uint32_t>(&value); }

}  // namespace

bool apply_portal_setting(DesktopLook& look, std::string_view space, std::string_view key,
                          const PortalValue& value) {
  if (space == "org.freedesktop.appearance" && key == "color-scheme") {
    // 0 no preference, 1 prefers dark, 2 prefers light; anything else is unknown.
    const uint32_t* n = as_number(value);
    // The range check guards the index into kSchemes: 3 is refused and the earlier scheme stays.
    if (!n || *n > 2) return false;
    static constexpr const char* kSchemes[] = {"none", "dark", "light"};
    return assign(look.color_scheme, std::string(kSchemes[*n]));
  }
  if (space == "org.freedesktop.appearance" && key == "contrast") {
    // 0 no preference, 1 higher contrast.
    const uint32_t* n = as_number(value);
    if (!n || *n > 1) return false;
    return assign(look.high_contrast, *n == 1);
  }
  if (space == "org.gnome.desktop.interface" && key == "enable-animations") {
    const bool* on = std::get_if<bool>(&value);
    // The sense flips here: animations off (false) stores reduced_motion true. The KDE key writes
    // the same field, so the later report wins.
    return on ? assign(look.reduced_motion, !*on) : false;
  }
  if (space == "org.kde.kdeglobals.KDE" && key == "AnimationDurationFactor") {
    // KDE's animation speed slider; all the way to "instant" means no animations.
    const double* factor = std::get_if<double>(&value);
    // Written as a negated >= so that NaN is refused along with negative factors.
    if (!factor || !(*factor >= 0)) return false;
    return assign(look.reduced_motion, *factor == 0);
  }
  return false;
}

std::string desktop_look_json(const DesktopLook& look) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (look.color_scheme) out["colorScheme"] = *look.color_scheme;
  if (look.high_contrast) out["contrast"] = *look.high_contrast ? "high" : "normal";
  if (look.reduced_motion) out["reducedMotion"] = *look.reduced_motion;
  return out.dump();
}

void follow_desktop_look(App& app) {
  std::vector<DesktopSettingKey> keys;
  for (const PortalKey& k : kPortalKeys) keys.push_back({std::string(k.space), std::string(k.key)});
  app.platform().desktop_settings.start(
      std::move(keys),
      [&app, look = DesktopLook{}](const std::string& space, const std::string& key,
                                   const DesktopSettingValue& value) mutable {
        if (!apply_portal_setting(look, space, key, value)) return;
        // Without a main window this change is not sent, but look keeps it and the next change
        // carries it.
        if (Window* window = app.main_window()) window->set_desktop_look(desktop_look_json(look));
        // The panel follows the desktop's scheme; an icon showing the time takes its text colour.
        if (look.color_scheme && *look.color_scheme != "none") {
          app.platform().tray.set_dark_panel(*look.color_scheme == "dark");
        }
      });
}

}  // namespace zwc
