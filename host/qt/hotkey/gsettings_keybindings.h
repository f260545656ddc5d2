// GNOME's custom keyboard shortcuts through GIO's GSettings, in process: the
// list in org.gnome.settings-daemon.plugins.media-keys and each entry in the
// relocatable custom-keybinding schema at its own path. Each call opens the
// settings afresh, so a missing schema (no GNOME installed) is a message for
// the user, never GIO's abort.
#pragma once

#include "platform/keybindings.h"

namespace zwc::qt {

class GSettingsKeybindings : public CustomKeybindings {
 public:
  Result<std::vector<std::string>> paths() const override;
  Result<CustomKeybinding> entry(const std::string& path) const override;
  Status write_entry(const std::string& path, const CustomKeybinding& entry) override;
  Status clear_entry(const std::string& path) override;
  Status set_paths(const std::vector<std::string>& paths) override;
};

}  // namespace zwc::qt
