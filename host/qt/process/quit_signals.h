// Logout, Ctrl+C in a terminal and a closed terminal end the widget with
// SIGTERM, SIGINT and SIGHUP. Dying on the spot loses what the web engine
// has not yet written to disk (it commits the face's web storage, where the
// settings live, a moment after each change), so these signals leave the
// event loop instead and the normal teardown flushes it.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace zwc::qt {

class QuitSignals : public QObject {
 public:
  // Once installed, the signals above quit the application's event loop with
  // exit code 0.
  QuitSignals() = default;
  ~QuitSignals() override;

  // Installs the handlers. The web engine resets these signals to their
  // defaults when it starts, so this comes after the first profile exists.
  // False when the process keeps the default handling (the signals then end
  // it at once).
  bool install();

 private:
  void on_signal();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zwc::qt
