// The desktop's own list of custom keyboard shortcuts: each entry runs a
// command on a key and lives at its own settings path.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace zwc {

struct CustomKeybinding {
  std::string name;
  std::string command;
  std::string binding;  // "<Control><Alt><Shift>w"; empty when the entry has no key
  bool operator==(const CustomKeybinding&) const = default;
};

class CustomKeybindings {
 public:
  virtual ~CustomKeybindings() = default;
  // The entries' paths, in the desktop's order; fails with a message for the
  // user when the desktop's keyboard settings are not installed.
  virtual Result<std::vector<std::string>> paths() const = 0;
  // The entry at a path (empty fields when nothing was ever written there).
  virtual Result<CustomKeybinding> entry(const std::string& path) const = 0;
  virtual Status write_entry(const std::string& path, const CustomKeybinding& entry) = 0;
  // Puts the entry at a path back to its defaults.
  virtual Status clear_entry(const std::string& path) = 0;
  virtual Status set_paths(const std::vector<std::string>& paths) = 0;
};

}  // namespace zwc
