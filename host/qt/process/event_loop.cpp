/*
 * Carries the platform's timers and posted tasks over to Qt. Both need a running Qt event loop: a
 * timer fires in the thread that created it, a task in the thread of the context object.
 */
#include "qt/process/event_loop.h"

#include <QMetaObject>
#include <QTimer>

namespace zwc::qt {

namespace {

class QtTimer : public Timer {
 public:
  explicit QtTimer(std::function<void()> on_timeout) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    // The connection has no receiver object; it ends with timer_, so destroying the timer also
    // drops the callback.
    QObject::connect(&timer_, &QTimer::timeout, [callback = std::move(on_timeout)] {
      if (callback) callback();
    });
  }
  void start(std::chrono::milliseconds delay) override { timer_.start(delay); }
  void stop() override { timer_.stop(); }
  bool active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

QtEventLoop::QtEventLoop(QObject* context) : context_(context) {}

std::unique_ptr<Timer> QtEventLoop::create_timer(std::function<void()> on_timeout) {
  return std::make_unique<QtTimer>(std::move(on_timeout));
}

bool QtEventLoop::post(std::function<void()> task) {
  QObject* context = context_.data();
  if (!context) return false;
  // Queued even when called from the context's own thread, so a task does not run inside post().
  return QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

std::chrono::steady_clock::time_point QtEventLoop::now() const {
  return std::chrono::steady_clock::now();
}

}  // namespace zwc::qt
