#include "qt/desktop/zone_files_watch.h"

#include <QFileInfo>

namespace zwc::qt {

namespace {

// A zone set with timedatectl or an upgrade of the database changes several
// files in a row; one look afterwards is enough.
constexpr int kSettleMs = 300;

}  // namespace

ZoneFilesWatch::ZoneFilesWatch(const QString& local_time_link, const QString& zone_folder,
                               std::function<void()> on_change, QObject* parent)
    : QObject(parent), local_time_link_(local_time_link), on_change_(std::move(on_change)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] { on_change_(); });
  // The link is replaced, not written, when the zone changes: its folder
  // sees that; the database's folder sees its tables being replaced.
  QStringList paths{QFileInfo(local_time_link).absolutePath(), zone_folder};
  if (QFileInfo::exists(local_time_link)) paths << local_time_link;
  watcher_.addPaths(paths);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changed(); });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { changed(); });
}

void ZoneFilesWatch::changed() {
  // A replaced file drops out of the watch; the new one is watched again.
  if (!watcher_.files().contains(local_time_link_) && QFileInfo::exists(local_time_link_)) {
    watcher_.addPath(local_time_link_);
  }
  settle_.start();
}

}  // namespace zwc::qt
