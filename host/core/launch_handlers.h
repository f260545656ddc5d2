// A second launch of the program, handed over to the running widget.
#pragma once

#include <string>
#include <vector>

#include "core/app.h"
#include "platform/single_instance.h"

namespace zwc {

// A launch with this option toggles the running
// widget instead of showing it (a desktop's own keyboard settings can bind a
// key to it where the widget cannot hold a global key itself).
inline constexpr const char* kToggleOption = "--toggle";

// True when the arguments (the program's name first) hold kToggleOption.
bool asks_toggle(const std::vector<std::string>& args);

// Hands a launch's team files to the page (core/team_launch.h); otherwise
// toggles the running widget when the launch asks for it, brings it forward
// otherwise; every other argument is ignored.
void on_second_instance(App& app, const SecondLaunch& launch);

}  // namespace zwc
