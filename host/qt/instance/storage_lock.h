// One widget per user writes the face's storage. Web storage, the profile
// and the settings copy are per user, not per display, and the engine keeps
// them open for as long as the process lives: a second widget (on another
// display, or started while an older one is still closing) would come up
// with empty storage and its changes would be lost. The lock is an flock on
// a file in the user's data folder, so the kernel drops it when its holder
// ends, however it ends.
#pragma once

#include <QString>
#include <optional>

namespace zwc::qt {

class StorageLock {
 public:
  StorageLock() = default;
  ~StorageLock();
  StorageLock(const StorageLock&) = delete;
  StorageLock& operator=(const StorageLock&) = delete;

  // Takes the lock without waiting; true when this process holds it (also
  // when the file cannot be made at all: the widget then runs unguarded).
  bool try_take();
  bool held() const { return fd_ >= 0 || unguarded_; }

  // What the holder wrote: "running <display>" or "closing".
  QString holder_state() const;
  // Tells later starts that this process is on its way out.
  void mark_closing();

 private:
  void write_state(const QByteArray& state);

  QString path_;
  int fd_ = -1;
  bool unguarded_ = false;
};

// The display of a widget of this user that runs on another display and
// holds the storage; none when the holder is closing or runs on this one.
std::optional<QString> display_elsewhere(const StorageLock& lock);

// True once this process holds the storage; false when another one still
// holds it after a wait that one closing normally stays well within, or at
// once when it is a widget on another display.
bool wait_for_storage(StorageLock& lock);

}  // namespace zwc::qt
