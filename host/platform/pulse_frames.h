// The live dot's pulse as the window draws it: a few discs shown in turn
// around the dot, each held for its time, over and over.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace zwc {

// A filled disc over the page: centre and radius in the page's CSS pixels,
// colour straight (not premultiplied), alpha 0..1.
struct PulseDisc {
  LogicalPoint centre;
  double radius = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  double alpha = 0;
  bool operator==(const PulseDisc&) const = default;
};

// One step of the cycle; a radius of 0 shows no disc.
struct PulseStep {
  double radius = 0;
  double alpha = 0;
  int hold_ms = 0;
  bool operator==(const PulseStep&) const = default;
};

struct PulseCycle {
  LogicalPoint centre;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  std::vector<PulseStep> steps;
  bool operator==(const PulseCycle&) const = default;

  // The disc of one step, or a radius of 0 when that step shows none.
  PulseDisc disc(size_t step) const {
    const PulseStep& s = steps.at(step);
    return PulseDisc{centre, s.radius, red, green, blue, s.alpha};
  }
};

// Where a cycle is `elapsed` after it began: the step shown and how much
// longer it holds. Steps that hold for no time are passed over; a cycle
// whose steps all hold for no time stays on its first.
struct PulsePlace {
  size_t step = 0;
  std::chrono::milliseconds left{0};
  bool operator==(const PulsePlace&) const = default;
};

inline PulsePlace place_in_cycle(const std::vector<PulseStep>& steps,
                                 std::chrono::milliseconds elapsed) {
  long long period = 0;
  for (const PulseStep& s : steps) period += s.hold_ms > 0 ? s.hold_ms : 0;
  if (period <= 0) return {};
  long long into = elapsed.count() % period;
  if (into < 0) into += period;
  for (size_t i = 0; i < steps.size(); ++i) {
    const long long hold = steps[i].hold_ms > 0 ? steps[i].hold_ms : 0;
    if (into < hold) return {i, std::chrono::milliseconds(hold - into)};
    into -= hold;
  }
  return {};
}

}  // namespace zwc
