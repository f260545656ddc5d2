// Puts the live dot's pulse on an X window from a thread of its own.
//
// Each picture is a step of the cycle already drawn over the card's pixels,
// so a frame is one PutImage request that needs no reply: the thread sleeps
// until the next step is due, puts it and sleeps again. Neither Qt's event
// loop nor the web engine wakes for it, which is most of what the pulse used
// to cost while the widget sat idle.
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QPoint>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pulse_frames.h"

namespace zwc::qt {

struct PulsePictures {
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  uint8_t depth = 0;
  QPoint at;                     // device pixels of the window
  std::vector<QImage> pictures;  // one per step, each in the window's own pixel format
  std::vector<PulseStep> steps;
  std::chrono::steady_clock::time_point start;
};

class PulsePutter {
 public:
  explicit PulsePutter(xcb_connection_t* connection);
  ~PulsePutter();
  PulsePutter(const PulsePutter&) = delete;
  PulsePutter& operator=(const PulsePutter&) = delete;

  // Puts the step due now at once, then each step as it falls due.
  void play(PulsePictures pictures);
  // Puts nothing more; once it returns no put is under way.
  void stop();

  // Whether a picture can go in one request.
  static bool fits(const QImage& picture);
  // Puts one picture at `at`; false when it cannot go in one request.
  static bool put(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
                  uint8_t depth, const QImage& picture, QPoint at);

 private:
  void run();

  xcb_connection_t* connection_;
  std::mutex mutex_;
  std::condition_variable changed_;
  PulsePictures playing_;
  size_t shown_ = 0;
  bool fresh_ = false;  // nothing of the pictures put yet
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace zwc::qt
