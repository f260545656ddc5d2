/*
 * Builds the three-frame cycle and hands it to the window to play; the only state changed here is
 * whether the pulse runs.
 */
#include "core/pulse.h"

namespace zwc {

namespace {

constexpr double kDotRadius = 3.0;
constexpr double kPulseAlpha = 0.55;
constexpr uint8_t kRed = 111;
constexpr uint8_t kGreen = 207;
constexpr uint8_t kBlue = 151;

}  // namespace

PulseCycle pulse_cycle(LogicalPoint centre) {
  // The radii come to 5.46 and 7.8, and the times add up to 2400; the empty last frame is the
  // pause.
  return PulseCycle{centre,
                    kRed,
                    kGreen,
                    kBlue,
                    {
                        {kDotRadius * 1.82, kPulseAlpha * 0.59, 420},
                        {kDotRadius * 2.6, kPulseAlpha * 0.2, 420},
                        {0, 0, 1560},
                    }};
}

Pulse::Pulse(std::function<Window*()> window) : window_(std::move(window)) {}

void Pulse::run_at(LogicalPoint centre) {
  running_ = true;
  if (Window* window = window_()) window->run_pulse(pulse_cycle(centre));
}

void Pulse::rest() {
  // A repeated rest sends the window nothing.
  if (!running_) return;
  running_ = false;
  if (Window* window = window_()) window->run_pulse(std::nullopt);
}

}  // namespace zwc
