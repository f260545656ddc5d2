/*
 * Routes a second launch to one action: team requests win over the toggle option, and showing the
 * window is the fallback.
 */
#include "core/launch_handlers.h"

#include "core/team_launch.h"
#include "core/window_show.h"

namespace zwc {

bool asks_toggle(const std::vector<std::string>& args) {
  // Index 0 holds the program's name.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == kToggleOption) return true;
  }
  return false;
}

void on_second_instance(App& app, const SecondLaunch& launch) {
  if (!team_requests(launch.args, launch.working_dir).empty()) {
    on_team_requests(app, launch);
  } else if (asks_toggle(launch.args)) {
    toggle_window(app);
  } else {
    show_window(app);
  }
}

}  // namespace zwc
