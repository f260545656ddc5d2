// The live dot's pulse: a disc behind the dot that grows to about
// 6 px past it while it fades, once every 2.4 s, in three held frames.
//
// The page shows these frames itself when it runs in a plain browser. In the
// widget the window draws them over the page instead: a frame drawn by the
// web engine wakes its whole pipeline (style, commit, raster, the display
// compositor, several idle frames after) and then Qt's scene, about 9 ms of
// CPU a step, which alone kept the idle widget above 1 % of a core. The
// window also keeps the cycle's time, so that a frame need not wake the event
// loop either. The page reports where its dot is and when the pulse should
// rest (hidden, previewing, reduced motion).
//
// The figures are those of the face's `.state::after` rules: a 6 px disc of
// rgba(111, 207, 151, .55), at scale 1.82 and opacity .59, then at scale 2.6
// and opacity .2, then gone.
#pragma once

#include <functional>

#include "platform/pulse_frames.h"
#include "platform/window.h"

namespace zwc {

// The cycle around a dot at `centre`.
PulseCycle pulse_cycle(LogicalPoint centre);

class Pulse {
 public:
  // `window` gives the window to draw on, or null when there is none.
  explicit Pulse(std::function<Window*()> window);

  // Runs the pulse around `centre`. A resting pulse starts at its first frame;
  // a running one moves there and keeps its cycle.
  void run_at(LogicalPoint centre);
  void rest();
  bool running() const { return running_; }

 private:
  std::function<Window*()> window_;
  bool running_ = false;
};

}  // namespace zwc
