/*
 * Runs a thread that works out the due step from the clock, puts its picture and waits for the
 * next. play() and stop() swap the shared pictures under the mutex, which run() releases only
 * while waiting, so no put straddles a swap.
 */
#include "qt/pulse/pulse_putter.h"

namespace zwc::qt {

namespace {

// What one request may carry without the big-requests extension, less its
// header; a pulse's square at any zoom is a small part of it.
constexpr qsizetype kMostBytes = 65535 * 4 - 64;

}  // namespace

// thread_ is declared last, so the other members exist before run() starts.
PulsePutter::PulsePutter(xcb_connection_t* connection)
    : connection_(connection), thread_([this] { run(); }) {}

PulsePutter::~PulsePutter() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void PulsePutter::play(PulsePictures pictures) {
  {
    std::lock_guard lock(mutex_);
    playing_ = std::move(pictures);
    fresh_ = true;
  }
  changed_.notify_one();
}

void PulsePutter::stop() {
  std::lock_guard lock(mutex_);
  // No wake-up is needed: the thread finds the empty set when its wait ends.
  playing_ = PulsePictures{};
}

bool PulsePutter::fits(const QImage& picture) {
  // The limit is 262076 bytes: 255 by 255 pixels (260100) fit, 256 by 256 (262144) do not.
  return !picture.isNull() && picture.bytesPerLine() == picture.width() * 4 &&
         picture.sizeInBytes() <= kMostBytes;
}

bool PulsePutter::put(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
                      uint8_t depth, const QImage& picture, QPoint at) {
  if (!connection || !fits(picture)) return false;
  xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc,
                static_cast<uint16_t>(picture.width()), static_cast<uint16_t>(picture.height()),
                static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0, depth,
                static_cast<uint32_t>(picture.sizeInBytes()), picture.constBits());
  // xcb buffers requests, so without a flush the picture could sit unsent while the thread sleeps.
  xcb_flush(connection);
  return true;
}

void PulsePutter::run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    const PulsePictures& p = playing_;
    // Equal sizes keep the step's index valid for the pictures.
    if (p.pictures.empty() || p.pictures.size() != p.steps.size()) {
      changed_.wait(lock);
      continue;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - p.start);
    const PulsePlace place = place_in_cycle(p.steps, elapsed);
    // An early wake-up within the same step puts nothing again.
    if (fresh_ || place.step != shown_) {
      put(connection_, p.window, p.gc, p.depth, p.pictures[place.step], p.at);
      shown_ = place.step;
      fresh_ = false;
    }
    // A cycle whose steps hold no time has nothing more to show.
    if (place.left.count() > 0)
      changed_.wait_until(lock, p.start + elapsed + place.left);
    else
      changed_.wait(lock);
  }
}

}  // namespace zwc::qt
