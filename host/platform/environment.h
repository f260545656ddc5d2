// Facts about the process and the user's session.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zwc {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value (possibly empty), or nothing when it is not set.
  virtual std::optional<std::string> get_env(const std::string& name) const = 0;
  // The user's temporary-files folder.
  virtual std::optional<std::filesystem::path> temp_dir() const = 0;
  // The per-user configuration folder (the application's folder goes inside).
  virtual std::optional<std::filesystem::path> config_dir() const = 0;
  // The absolute path of the running executable.
  virtual std::optional<std::filesystem::path> executable_path() const = 0;
};

}  // namespace zwc
