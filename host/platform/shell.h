// The application shell: owns the windows and the event loop's lifetime.
#pragma once

#include <string>

#include "platform/window.h"

namespace zwc {

class Shell {
 public:
  virtual ~Shell() = default;
  // The window with this label, or nullptr when there is none.
  virtual Window* find_window(const std::string& label) = 0;
  // Ends the event loop; the process then exits with this code.
  virtual void request_exit(int code) = 0;
};

}  // namespace zwc
