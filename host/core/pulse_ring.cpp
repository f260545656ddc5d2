/*
 * Steps a timer through a fixed table of frames and draws the current one on whatever window the
 * callback returns at that moment. A start arms the timer, each tick moves to the next frame and
 * arms it again, and a rest stops it and clears the ring. The frame index and the running flag are
 * shared by all of these steps.
 */
#include "core/pulse_ring.h"

#include <chrono>

namespace zwc {

namespace {

constexpr double kDotRadius = 3.0;
constexpr double kRingAlpha = 0.55;
constexpr uint8_t kRed = 111;
constexpr uint8_t kGreen = 207;
constexpr uint8_t kBlue = 151;

}  // namespace

const std::array<PulseFrame, 3>& pulse_frames() {
  // The first frame works out as radius 3.0 * 1.82 = 5.46 and alpha 0.55 * 0.59 = 0.3245; the
  // holds add up to 420 + 420 + 1560 = 2400 ms.
  static const std::array<PulseFrame, 3> frames{{
      {kDotRadius * 1.82, kRingAlpha * 0.59, 420},
      {kDotRadius * 2.6, kRingAlpha * 0.2, 420},
      {0, 0, 1560},
  }};
  return frames;
}

PulseRing::PulseRing(EventLoop& loop, std::function<Window*()> window)
    : window_(std::move(window)), timer_(loop.create_timer([this] { next_frame(); })) {}

void PulseRing::run_at(LogicalPoint centre) {
  centre_ = centre;
  if (!running_) {
    running_ = true;
    frame_ = 0;
    timer_->start(std::chrono::milliseconds(pulse_frames()[frame_].hold_ms));
  }
  draw();
}

void PulseRing::rest() {
  if (!running_) return;
  running_ = false;
  timer_->stop();
  if (Window* window = window_()) window->draw_ring(std::nullopt);
}

void PulseRing::next_frame() {
  if (!running_) return;
  frame_ = (frame_ + 1) % pulse_frames().size();
  // The holds differ, so the timer is given the new frame's own duration on each tick.
  timer_->start(std::chrono::milliseconds(pulse_frames()[frame_].hold_ms));
  draw();
}

void PulseRing::draw() {
  Window* window = window_();
  if (!window) return;
  const PulseFrame& frame = pulse_frames()[frame_];
  if (frame.radius <= 0) {
    window->draw_ring(std::nullopt);
    return;
  }
  window->draw_ring(RingDisc{centre_, frame.radius, kRed, kGreen, kBlue, frame.alpha});
}

}  // namespace zwc
