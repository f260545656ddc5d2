// The application shell: the one window, labelled "main", and the event
// loop's end.
#pragma once

#include <memory>

#include "platform/shell.h"

namespace zwc::qt {

class QtShell : public Shell {
 public:
  // Registers the window the shell hands out under the label "main".
  void set_main_window(Window* window) { main_window_ = window; }

  Window* find_window(const std::string& label) override;
  // Leaves the event loop with this code; with no loop running, ends the
  // process with it directly.
  void request_exit(int code) override;

 private:
  Window* main_window_ = nullptr;
};

}  // namespace zwc::qt
