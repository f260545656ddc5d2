// Guard against a second copy of the program for the same user and desktop.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zwc {

// What a second launch hands over to the running instance.
struct SecondLaunch {
  std::vector<std::string> args;
  std::string working_dir;
  // The launcher's startup identity (DESKTOP_STARTUP_ID, or the Wayland
  // activation token); empty when the launch had none.
  std::string startup_id;
};

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // Called before anything else of the program runs. When another instance
  // is running, hands it this launch and returns false: the caller exits with
  // code 0. Otherwise becomes the running instance, calls on_second_launch
  // for every later launch, and returns true.
  virtual bool claim(const SecondLaunch& self,
                     std::function<void(const SecondLaunch&)> on_second_launch) = 0;
};

}  // namespace zwc
