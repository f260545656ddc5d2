// Launch at login through an XDG autostart desktop entry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/login_items.h"

namespace zwc {

// The program path as one argument of a desktop entry's Exec key: quoted
// when it holds a reserved character, with the quoting and string escapes
// applied and '%' doubled so it is never read as a field code.
std::string desktop_exec_quote(std::string_view path);

// The entry that starts the executable at login, with no arguments.
std::string autostart_entry(const std::filesystem::path& executable);

// Whether an existing entry is switched on: the user (or the desktop's own
// start-up settings) switches it off with Hidden=true or
// X-GNOME-Autostart-enabled=false in its [Desktop Entry] group.
bool autostart_enabled(std::string_view entry_text);

// Login items kept as <autostart folder>/<application id>.desktop.
class XdgAutostart : public LoginItems {
 public:
  XdgAutostart(std::filesystem::path autostart_folder, std::filesystem::path executable);

  Result<bool> is_enabled() override;
  Status enable() override;
  Status disable() override;

  const std::filesystem::path& entry_path() const { return entry_path_; }

 private:
  std::filesystem::path entry_path_;
  std::filesystem::path executable_;
};

}  // namespace zwc
