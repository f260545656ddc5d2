#include "core/pulse.h"

namespace zwc {

namespace {

constexpr double kDotRadius = 3.0;
constexpr double kRingAlpha = 0.55;
constexpr uint8_t kRed = 111;
constexpr uint8_t kGreen = 207;
constexpr uint8_t kBlue = 151;

}  // namespace

RingBeat pulse_beat(LogicalPoint centre) {
  return RingBeat{centre,
                  kRed,
                  kGreen,
                  kBlue,
                  {
                      {kDotRadius * 1.82, kRingAlpha * 0.59, 420},
                      {kDotRadius * 2.6, kRingAlpha * 0.2, 420},
                      {0, 0, 1560},
                  }};
}

PulseRing::PulseRing(std::function<Window*()> window) : window_(std::move(window)) {}

void PulseRing::run_at(LogicalPoint centre) {
  running_ = true;
  if (Window* window = window_()) window->run_ring(pulse_beat(centre));
}

void PulseRing::rest() {
  if (!running_) return;
  running_ = false;
  if (Window* window = window_()) window->run_ring(std::nullopt);
}

}  // namespace zwc
