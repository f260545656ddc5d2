#include "qt/process/quit_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace zwc::qt {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only touch async-signal-safe calls, so it writes one byte
// into a socket the event loop watches. Both ends are non-blocking: a burst of
// signals filling the buffer must never block the handler, and one byte
// already waiting is enough to quit. Close-on-exec keeps them out of the web
// engine's helper processes.
int g_fds[2] = {-1, -1};

void on_quit_signal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_fds[1], &byte, 1);
  errno = saved_errno;
}

void restore_defaults() {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const int signal_number : kQuitSignals) ::sigaction(signal_number, &fallback, nullptr);
}

}  // namespace

QuitSignals::~QuitSignals() {
  if (!notifier_) return;
  // Back to the defaults before the socket goes, so a late signal can never
  // write to a closed (or reused) descriptor.
  restore_defaults();
  ::close(g_fds[0]);
  ::close(g_fds[1]);
  g_fds[0] = g_fds[1] = -1;
}

bool QuitSignals::install() {
  if (notifier_) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_fds) != 0) {
    return false;
  }
  notifier_ = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::on_signal);

  struct sigaction action = {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kQuitSignals) ::sigaction(signal_number, &action, nullptr);
  return true;
}

void QuitSignals::on_signal() {
  char buffer[64];
  while (::read(g_fds[0], buffer, sizeof buffer) > 0) {
  }
  // One request is enough; a second signal during the teardown ends the
  // process at once, for a user who insists or a teardown that hangs.
  restore_defaults();
  QCoreApplication::exit(0);
}

}  // namespace zwc::qt
