// Messages that every start prints and that are no fault, kept off the user's terminal: Qt's two
// that say, once each at start, that there is no OpenGL (the widget leaves OpenGL out on purpose:
// it draws in software), and the web engine's own expected lines (core/engine_lines.h), which it
// writes straight to stderr while it starts.
#pragma once

#include <thread>

namespace zwc::qt {

// Installs the filter in front of the current message handler.
void quiet_expected_messages();

// While it lives, or until end(), stderr runs through the engine's line filter. Only for the
// engine's start: a report of a crash written into the filter's pipe could die with the process,
// so stderr is the terminal's own again as soon as the page has loaded. Stderr is left as it is
// when the filter cannot be set up.
class QuietEngineStart {
 public:
  QuietEngineStart();
  ~QuietEngineStart();
  QuietEngineStart(const QuietEngineStart&) = delete;
  QuietEngineStart& operator=(const QuietEngineStart&) = delete;

  void end();

 private:
  int saved_ = -1;          // the stderr the filtered lines go to
  int read_ = -1;           // the pipe that stderr writes into
  int wake_[2] = {-1, -1};  // tells the reader to pass on what is left and stop
  std::thread reader_;
};

}  // namespace zwc::qt
