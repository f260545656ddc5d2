// The web view that shows the packaged face, with its persistent profile,
// the host's own scripts and the channel to the host.
#pragma once

#include <QObject>

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace zwc::qt {

class GuardedPage;
class HostChannel;

struct FaceView {
  QWebEngineView* view = nullptr;
  GuardedPage* page = nullptr;
  HostChannel* channel = nullptr;
};

// Where the page's web storage lives: on disk (the user's settings), or in
// memory while another process still holds the storage on disk.
enum class FaceStorage { kOnDisk, kInMemory };

// Builds the view inside `window`; the page starts loading zephalo://app/index.html.
// The profile belongs to `profile_owner`, which must outlive the window.
// Returns nothing usable when the host's bridge script cannot be read.
FaceView create_face_view(QWidget* window, QObject* profile_owner,
                          FaceStorage storage = FaceStorage::kOnDisk);

// Puts a fresh page on the storage on disk into the view, in place of the
// page in memory, and loads the face there; `face` then names the new page
// and channel. The old page and its profile go a moment later.
bool move_face_to_disk(FaceView& face, QObject* profile_owner);

}  // namespace zwc::qt
