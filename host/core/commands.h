// The commands the page may send to the host. Arguments are decoded
// before any effect; a malformed argument rejects the call with no effect.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/result.h"

namespace zwc {

// The answer as compact JSON text, or the rejection message.
using CommandAnswer = Result<std::string>;

// Runs the named command (names are case-sensitive).
CommandAnswer dispatch_command(App& app, std::string_view name, const nlohmann::json& args);

// The same, with the arguments as JSON text (empty text means no arguments).
CommandAnswer dispatch_command_text(App& app, std::string_view name, std::string_view args_json);

// The commands themselves, arguments already decoded.
std::string get_os(App& app);
void set_os(App& app, std::optional<bool> always_on_top, std::optional<bool> open_at_login);
void fit(App& app, double width, double height);
void ready(App& app);
void drag(App& app);
void hide(App& app);
void set_pulse(App& app, std::optional<LogicalPoint> centre);

}  // namespace zwc
