/*
 * Turns a second launch into one line of JSON and back, and reduces display names to a comparable
 * key. The decoder checks size and line shape before parsing, then the type of each field it
 * reads, and gives nothing when one does not fit. The startup identity is filtered separately, so
 * a bad one costs only itself.
 */
#include "freedesktop/launch_message.h"

#include <nlohmann/json.hpp>

#include "freedesktop/bounded_json.h"

namespace zwc {
namespace {

using json = nlohmann::json;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string accepted_startup_id(std::string_view id) {
  if (id.size() > kMaxStartupIdBytes) return {};
  for (char c : id) {
    // Bytes above ASCII fail either way: as a signed char they are negative and below ' ', as an
    // unsigned one they are above '~'.
    if (c <= ' ' || c > '~') return {};
  }
  return std::string(id);
}

// JSON escapes line breaks inside strings, so the only raw one is the closing one that
// decode_launch_message insists on.
std::string encode_launch_message(const SecondLaunch& launch) {
  json message = json::object();
  message["args"] = launch.args;
  message["cwd"] = launch.working_dir;
  message["startup_id"] = launch.startup_id;
  // Arguments need not be UTF-8; the few bytes that are not become U+FFFD.
  return message.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
}

std::optional<SecondLaunch> decode_launch_message(std::string_view bytes) {
  if (bytes.size() > kMaxLaunchMessageBytes || bytes.empty() || bytes.back() != '\n') {
    return std::nullopt;
  }
  const std::string_view line = bytes.substr(0, bytes.size() - 1);
  if (line.find('\n') != std::string_view::npos) return std::nullopt;
  const json message = parse_bounded_json(line, kMessageJsonBounds);
  if (!message.is_object()) return std::nullopt;
  const auto args = message.find("args");
  const auto cwd = message.find("cwd");
  const auto id = message.find("startup_id");
  if (args == message.end() || !args->is_array()) return std::nullopt;
  if (cwd == message.end() || !cwd->is_string()) return std::nullopt;
  if (id == message.end() || !id->is_string()) return std::nullopt;
  SecondLaunch launch;
  for (const json& arg : *args) {
    if (!arg.is_string()) return std::nullopt;
    launch.args.push_back(arg.get<std::string>());
  }
  launch.working_dir = cwd->get<std::string>();
  launch.startup_id = accepted_startup_id(id->get_ref<const std::string&>());
  return launch;
}

std::string display_key(std::string_view x11_display, std::string_view wayland_display) {
  if (x11_display.empty()) {
    return wayland_display.empty() ? std::string("none") : std::string(wayland_display);
  }
  // The last colon is the separator, because a host may contain colons itself: "::1:10.0" splits
  // into "::1" and "10.0".
  const size_t colon = x11_display.rfind(':');
  if (colon == std::string_view::npos) return std::string(x11_display);
  std::string_view host = x11_display.substr(0, colon);
  std::string_view number = x11_display.substr(colon + 1);
  const size_t dot = number.find('.');
  // Only digits after the dot count as a screen number, so "61.0" becomes "61" while "61." stays
  // as it is.
  if (dot != std::string_view::npos && all_digits(number.substr(dot + 1))) {
    number = number.substr(0, dot);
  }
  // "unix:N" is the local display ":N" by another name.
  if (host == "unix") host = {};
  return std::string(host) + ':' + std::string(number);
}

}  // namespace zwc
