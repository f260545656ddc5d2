// Puts the live dot's pulse on an X window with the X server keeping its time.
//
// The cycle's pictures go to the server once, as pixmaps, and every step
// after that is a copy from one of them, queued behind a SYNC Await on the
// server's millisecond counter (SERVERTIME): the server holds the copy back
// until the step is due. Minutes of steps are queued at once, so no thread of
// the widget wakes for a frame; a thread that slept until each step woke
// some 75 times a minute, more than everything else the idle card does.
//
// An Await holds back every later request on its connection, so the
// schedule has a connection of its own, and a schedule cannot be taken back
// once queued: it ends with its connection. The server stops reading from a
// waiting client, so closing the socket would not stop the steps it has
// read already; the schedule is ended with KillClient, sent on the widget's
// own connection, which the server carries out at once and in order with
// that connection's drawing.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <memory>

#include "qt/pulse/pulse_putter.h"

namespace zwc::qt {

class PulseSchedule {
 public:
  // A schedule for windows of `widget_connection`'s display, or null when
  // that server cannot keep one (no SYNC extension or no SERVERTIME counter).
  static std::unique_ptr<PulseSchedule> open(xcb_connection_t* widget_connection);
  ~PulseSchedule();
  PulseSchedule(const PulseSchedule&) = delete;
  PulseSchedule& operator=(const PulseSchedule&) = delete;

  // Ends the steps queued so far and queues the cycle's steps from now on;
  // false when the server would not take them (the caller then draws the
  // pulse another way).
  bool play(const PulsePictures& pictures);
  // Ends the steps queued so far; once it returns, none is put any more.
  void stop();

  // How far ahead the steps are queued; a schedule that is not played again
  // within this time runs out and leaves the card's own pixels.
  static constexpr std::chrono::minutes kAhead{5};

 private:
  PulseSchedule(xcb_connection_t* widget_connection, uint32_t counter);

  xcb_connection_t* widget_connection_;
  uint32_t servertime_;
  // The schedule's own connection and a resource of it that names it to
  // KillClient; none while nothing is queued.
  xcb_connection_t* queue_ = nullptr;
  uint32_t queue_gc_ = 0;
};

}  // namespace zwc::qt
