// The wall clock's minute on Linux: an absolute timer on CLOCK_REALTIME,
// watched by the Qt event loop.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/minute_clock.h"

namespace zwc::qt {

class RealtimeMinuteClock : public MinuteClock {
 public:
  RealtimeMinuteClock();
  ~RealtimeMinuteClock() override;
  RealtimeMinuteClock(const RealtimeMinuteClock&) = delete;
  RealtimeMinuteClock& operator=(const RealtimeMinuteClock&) = delete;

  void set_handler(std::function<void()> on_minute) override;

 private:
  void arm();
  void on_readable();
  void fire();

  std::function<void()> handler_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  // Used only where the kernel offers no such timer.
  QTimer fallback_;
};

}  // namespace zwc::qt
