// Timers and posted tasks on the Qt event loop of the main thread.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/event_loop.h"

namespace zwc::qt {

class QtEventLoop : public EventLoop {
 public:
  // Tasks are delivered through `context`, which lives on the main thread.
  explicit QtEventLoop(QObject* context);

  std::unique_ptr<Timer> create_timer(std::function<void()> on_timeout) override;
  // Safe to call from any thread.
  bool post(std::function<void()> task) override;
  std::chrono::steady_clock::time_point now() const override;

 private:
  QPointer<QObject> context_;
};

}  // namespace zwc::qt
