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

// The face's settings at start: the host's copy as {"stamp", "settings",
// "native"} when it is newer than what web storage holds, else null.
std::string load_settings(App& app, const WebRecords& web);
// Takes a save of the face (either record may be absent) and answers its
// stamp; the copy is written a moment later, so that a burst of saves (a
// slider being dragged) makes one write. Nothing is kept, and the answer is
// null, while the storage is not this process's.
std::string save_settings(App& app, std::optional<nlohmann::json> settings,
                          std::optional<nlohmann::json> native);
// Writes a save still waiting (also before the program ends).
void write_settings(App& app);
// While another process holds the storage: saves are answered but not kept.
void release_settings_storage(App& app);
// The storage is this process's again: the copy is read anew (the older
// process may have written it since the start) and saves are kept.
void take_settings_storage(App& app);

// A text as a JSON string.
std::string json_text(std::string_view text);

}  // namespace zwc
