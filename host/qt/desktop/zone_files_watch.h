// Watches the files the user's zone and the time zone database live in, so a
// new zone chosen in the desktop's settings reaches the card within moments
// instead of at the next minute. Costs nothing until a file changes
// (inotify).
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>

namespace zwc::qt {

class ZoneFilesWatch : public QObject {
 public:
  // `on_change` runs on the event loop a moment after a burst of changes.
  ZoneFilesWatch(const QString& local_time_link, const QString& zone_folder,
                 std::function<void()> on_change, QObject* parent = nullptr);

 private:
  void changed();

  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString local_time_link_;
  std::function<void()> on_change_;
};

}  // namespace zwc::qt
