/*
 * Guards the storage with a lock file that also carries a line of text about its holder. try_take
 * locks the file and writes that line; other processes read it through holder_state without
 * needing the lock. wait_for_storage repeats the attempt and uses the line to give up early when
 * the holder runs on another display.
 */
#include "qt/instance/storage_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <chrono>

#include "freedesktop/launch_message.h"

namespace zwc::qt {

namespace {

QString lock_path() {
  const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath(QStringLiteral(ZWC_APP_ID));
  QDir().mkpath(folder);
  return QDir(folder).filePath(QStringLiteral("storage.lock"));
}

}  // namespace

StorageLock::~StorageLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool StorageLock::try_take() {
  if (held()) return true;
  if (path_.isEmpty()) path_ = lock_path();
  const QByteArray path = QFile::encodeName(path_);
  // No O_TRUNC: a start that then fails to get the lock must leave the holder's line intact.
  // O_CLOEXEC keeps programs executed from here from inheriting the descriptor, which could hold
  // the lock past this process's end.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    unguarded_ = true;
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  const std::string display =
      display_key(qgetenv("DISPLAY").toStdString(), qgetenv("WAYLAND_DISPLAY").toStdString());
  write_state("running " + QByteArray::fromStdString(display));
  return true;
}

QString StorageLock::holder_state() const {
  QFile file(path_.isEmpty() ? lock_path() : path_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.read(256)).trimmed();
}

void StorageLock::mark_closing() {
  if (fd_ >= 0) write_state("closing");
}

void StorageLock::write_state(const QByteArray& state) {
  const QByteArray line = state + '\n';
  // Emptied first, or a shorter line would leave the tail of a longer one behind. A reader that
  // comes in between sees an empty state, which display_elsewhere answers with none.
  if (::ftruncate(fd_, 0) != 0) return;
  [[maybe_unused]] const ssize_t written = ::pwrite(fd_, line.constData(), line.size(), 0);
}

namespace {

// How long a start waits for an older process that still holds the storage
// (one that is closing normally lets go well within this).
constexpr auto kStorageWait = std::chrono::milliseconds(3000);

}  // namespace

std::optional<QString> display_elsewhere(const StorageLock& lock) {
  const QString holder = lock.holder_state();
  if (!holder.startsWith(QStringLiteral("running "))) return std::nullopt;
  const QString display = holder.mid(8);
  const std::string own =
      display_key(qgetenv("DISPLAY").toStdString(), qgetenv("WAYLAND_DISPLAY").toStdString());
  if (display == QString::fromStdString(own)) return std::nullopt;
  return display;
}

bool wait_for_storage(StorageLock& lock) {
  const auto deadline = std::chrono::steady_clock::now() + kStorageWait;
  while (!lock.try_take()) {
    // Checked after a failed attempt, so the lock is tried at least once. The holder's line is
    // read anew each round, since it can change to "closing" during the wait.
    if (std::chrono::steady_clock::now() >= deadline || display_elsewhere(lock)) return false;
    QThread::msleep(100);
  }
  return true;
}

}  // namespace zwc::qt
