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
// memory while another process still holds the storage on disk. The engine
// runs in this process and allows it one profile only, so the choice is
// made once.
enum class FaceStorage { kOnDisk, kInMemory };

// Builds the view inside `window`; the page starts loading zephalo://app/index.html.
// The profile belongs to `profile_owner`, which must outlive the window.
// Returns nothing usable when the host's bridge script cannot be read.
FaceView create_face_view(QWidget* window, QObject* profile_owner,
                          FaceStorage storage = FaceStorage::kOnDisk);

}  // namespace zwc::qt
