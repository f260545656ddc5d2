// Remote control of the page for the end-to-end tests, built only into their
// executable (zephalo-world-clock-test) and off unless ZWC_TEST_HOOKS names a
// folder. End-to-end tests append lines "<id><TAB><script expression>" to
// <folder>/commands; each expression is evaluated in the page (a promise is
// awaited) and "<id><TAB><JSON outcome>" is appended to <folder>/results,
// the outcome being {"ok":true,"value":…} or {"ok":false,"error":"…"}.
// Only lines appended after the hooks start are run: a widget that starts
// over in the same process does not run the earlier ones again.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWebEnginePage;

namespace zwc::qt {

class TestHooks : public QObject {
  Q_OBJECT
 public:
  // Starts the hooks when the environment asks for them; otherwise nothing.
  static TestHooks* start_if_requested(QWebEnginePage* page, QObject* parent);

 private:
  TestHooks(QWebEnginePage* page, const QString& folder, QObject* parent);
  void poll();
  void read_commands();
  void collect_results();

  QPointer<QWebEnginePage> page_;
  QString commands_path_;
  QString results_path_;
  qint64 read_offset_ = 0;
  QByteArray partial_;
  int outstanding_ = 0;
  QTimer timer_;
};

}  // namespace zwc::qt
