// Decoding the page's command arguments. A failure carries the whole
// rejection text the page receives.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/result.h"

namespace zwc {

// "invalid args `<key>` for command `<command>`: <reason>"
std::string invalid_args_message(const std::string& command, const std::string& key,
                                 const std::string& reason);

// A required JSON number.
Result<double> required_number(const nlohmann::json& args, const std::string& command,
                               const std::string& key);

// A required JSON string.
Result<std::string> required_string(const nlohmann::json& args, const std::string& command,
                                    const std::string& key);

// An optional boolean: an absent key or null means "no change".
Result<std::optional<bool>> optional_bool(const nlohmann::json& args, const std::string& command,
                                          const std::string& key);

}  // namespace zwc
