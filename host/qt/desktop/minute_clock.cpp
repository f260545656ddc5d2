#include "qt/desktop/minute_clock.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QDateTime>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace zwc::qt {

namespace {

// The page redraws a little after the boundary, so that its own reading of
// the clock is surely in the new minute.
constexpr long kAfterBoundaryNs = 50'000'000;
constexpr qint64 kMinuteMs = 60'000;

}  // namespace

// The timer is absolute on CLOCK_REALTIME, so it follows the wall clock
// itself: TFD_TIMER_CANCEL_ON_SET makes a read fail with ECANCELED as soon
// as the clock is set (a jump either way), and a deadline that passed while
// the machine slept expires as soon as it resumes, so resume needs no code of
// its own.
RealtimeMinuteClock::RealtimeMinuteClock() {
  fallback_.setSingleShot(true);
  fallback_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&fallback_, &QTimer::timeout, [this] {
    arm();
    fire();
  });
  fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { on_readable(); });
  } else {
    std::perror("minute clock");
  }
  arm();
}

RealtimeMinuteClock::~RealtimeMinuteClock() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void RealtimeMinuteClock::set_handler(std::function<void()> on_minute) {
  handler_ = std::move(on_minute);
}

// Aims the timer just past the next minute boundary. Without a realtime
// timer a monotonic one is aimed there instead; it still turns the minute,
// but only at the next boundary after a sleep or a clock change.
void RealtimeMinuteClock::arm() {
  if (fd_ >= 0) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) == 0) {
      itimerspec when{};
      when.it_value.tv_sec = (now.tv_sec / 60 + 1) * 60;
      when.it_value.tv_nsec = kAfterBoundaryNs;
      if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) ==
          0) {
        return;
      }
    }
    std::perror("minute clock");
    // This may run from the notifier's own signal.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    ::close(fd_);
    fd_ = -1;
  }
  const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
  fallback_.start(static_cast<int>(kMinuteMs - now_ms % kMinuteMs + kAfterBoundaryNs / 1'000'000));
}

void RealtimeMinuteClock::on_readable() {
  uint64_t expirations = 0;
  const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
  // Nothing to read: a wake-up with nothing due.
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // Expired, or ECANCELED: the clock was set. Either way the minute shown
  // may have changed; the timer needs aiming again (a cancelled one stays
  // cancelled until it is).
  arm();
  fire();
}

void RealtimeMinuteClock::fire() {
  if (handler_) handler_();
}

}  // namespace zwc::qt
