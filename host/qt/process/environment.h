// Process and session facts from Qt and the environment.
#pragma once

#include "platform/environment.h"

namespace zwc::qt {

class QtEnvironment : public Environment {
 public:
  std::optional<std::string> get_env(const std::string& name) const override;
  std::optional<std::filesystem::path> temp_dir() const override;
  // $XDG_CONFIG_HOME, else ~/.config.
  std::optional<std::filesystem::path> config_dir() const override;
  std::optional<std::filesystem::path> executable_path() const override;
};

}  // namespace zwc::qt
