#include "core/commands.h"

#include "core/command_args.h"
#include "core/site.h"
#include "core/tray_summary.h"

namespace zwc {
namespace {

using json = nlohmann::json;

constexpr const char* kNull = "null";

CommandAnswer run_set_os(App& app, const json& args) {
  auto on_top = optional_bool(args, "set_os", "alwaysOnTop");
  if (!on_top) return Error{on_top.error()};
  auto login = optional_bool(args, "set_os", "openAtLogin");
  if (!login) return Error{login.error()};
  set_os(app, on_top.value(), login.value());
  return std::string(kNull);
}

CommandAnswer run_fit(App& app, const json& args) {
  auto width = required_number(args, "fit", "width");
  if (!width) return Error{width.error()};
  auto height = required_number(args, "fit", "height");
  if (!height) return Error{height.error()};
  fit(app, width.value(), height.value());
  return std::string(kNull);
}

CommandAnswer run_open_site(App& app, const json& args) {
  auto path = required_string(args, "open_site", "path");
  if (!path) return Error{path.error()};
  open_site_path(app, path.value());
  return std::string(kNull);
}

CommandAnswer run_set_tray_summary(App& app, const json& args) {
  auto text = decode_tray_summary(args);
  if (!text) return Error{text.error()};
  set_tray_summary(app, text.value());
  return std::string(kNull);
}

// Runs an effect on the main window and answers null.
template <typename Effect>
CommandAnswer run_simple(App& app, Effect effect) {
  effect(app);
  return std::string(kNull);
}

}  // namespace

void ready(App& app) {
  if (Window* window = app.main_window()) window->show();
}

void drag(App& app) {
  if (Window* window = app.main_window()) window->start_dragging();
}

void hide(App& app) {
  if (Window* window = app.main_window()) window->hide();
}

CommandAnswer dispatch_command(App& app, std::string_view name, const json& args) {
  if (name == "get_os") return get_os(app);
  if (name == "set_os") return run_set_os(app, args);
  if (name == "fit") return run_fit(app, args);
  if (name == "ready") return run_simple(app, ready);
  if (name == "drag") return run_simple(app, drag);
  if (name == "hide") return run_simple(app, hide);
  if (name == "open_site") return run_open_site(app, args);
  if (name == "set_tray_summary") return run_set_tray_summary(app, args);
  return Error{"command " + std::string(name) + " not found"};
}

CommandAnswer dispatch_command_text(App& app, std::string_view name, std::string_view args_json) {
  if (args_json.empty()) return dispatch_command(app, name, json::object());
  json args = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) {
    return Error{"invalid arguments for command " + std::string(name) + ": not JSON"};
  }
  return dispatch_command(app, name, args);
}

}  // namespace zwc
