#include "qt/instance/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "freedesktop/instance_folder.h"
#include "freedesktop/launch_message.h"

namespace zwc::qt {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kClaimLockTimeoutMs = 10000;
constexpr int kReadTimeoutMs = 3000;
constexpr qint64 kMaxMessageBytes = static_cast<qint64>(kMaxLaunchMessageBytes);

QString display_tag() {
  QString display = QString::fromStdString(
      display_key(qgetenv("DISPLAY").toStdString(), qgetenv("WAYLAND_DISPLAY").toStdString()));
  // Keep the name a plain file name: ":0" becomes "_0".
  for (QChar& c : display) {
    if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-')) c = '_';
  }
  return display;
}

// Only this user's processes may hand over a launch, or take one over.
bool same_user(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  const auto fd = static_cast<int>(socket.socketDescriptor());
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == getuid();
}

// This user's folder in the shared temporary folder: made when missing,
// closed to others when it is open, refused when it is not a folder of this
// user's, because whoever owns it could put an endpoint or a lock there
// first. The refusal's line, if any, goes to `refusal`.
bool make_private_folder(const std::filesystem::path& folder, std::string& refusal) {
  mkdir(folder.c_str(), 0700);
  FolderFacts facts;
  struct stat status {};
  if (lstat(folder.c_str(), &status) == 0) {
    facts = {S_ISDIR(status.st_mode), status.st_uid, static_cast<uint32_t>(status.st_mode & 07777)};
  }
  const FolderVerdict verdict = judge_instance_folder(facts, getuid());
  if (verdict == FolderVerdict::kTighten && chmod(folder.c_str(), 0700) == 0) return true;
  if (verdict == FolderVerdict::kUse) return true;
  refusal = instance_folder_refusal(folder, verdict);
  if (refusal.empty()) refusal = "single instance: cannot close " + folder.string();
  return false;
}

// The first of the user's names in the temporary folder that is, or can be
// made, a private folder of the user's (see instance_folder_try).
std::optional<std::filesystem::path> private_temp_folder(const std::filesystem::path& temp) {
  std::string first_refusal;
  for (int attempt = 0; attempt < kInstanceFolderTries; ++attempt) {
    const std::filesystem::path folder = instance_folder_try(temp, getuid(), attempt);
    std::string refusal;
    if (make_private_folder(folder, refusal)) {
      if (!first_refusal.empty()) {
        std::fprintf(stderr, "%s; using %s\n", first_refusal.c_str(), folder.c_str());
      }
      return folder;
    }
    if (first_refusal.empty()) first_refusal = refusal;
  }
  std::fprintf(stderr, "%s, nor any of its %d alternatives\n", first_refusal.c_str(),
               kInstanceFolderTries - 1);
  return std::nullopt;
}

}  // namespace

LocalSingleInstance::LocalSingleInstance() = default;
LocalSingleInstance::~LocalSingleInstance() = default;

std::optional<QString> LocalSingleInstance::endpoint_folder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  std::optional<std::filesystem::path> runtime_folder;
  if (!runtime.isEmpty() && QDir(runtime).exists()) runtime_folder = runtime.toStdString();
  if (runtime_folder) return runtime;
  // Qt answers no temporary folder when TMPDIR names one that does not
  // exist; the system's own is then the one every launch agrees on.
  QString temp = QDir::tempPath();
  if (temp.isEmpty()) temp = QStringLiteral("/tmp");
  const auto folder = private_temp_folder(temp.toStdString());
  if (!folder) return std::nullopt;
  return QString::fromStdString(folder->string());
}

bool LocalSingleInstance::claim(const SecondLaunch& self,
                                std::function<void(const SecondLaunch&)> on_second_launch) {
  on_second_launch_ = std::move(on_second_launch);
  const std::optional<QString> folder = endpoint_folder();
  // Without a folder of its own the widget runs unguarded, as it does when
  // it cannot listen.
  if (!folder) return true;
  endpoint_ =
      QDir(*folder).filePath(QStringLiteral(ZWC_APP_ID "-%1-%2").arg(getuid()).arg(display_tag()));
  // Launches that start together take turns: the first to get the lock
  // becomes the instance, the others then find it listening.
  QLockFile lock(endpoint_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  const bool locked = lock.tryLock(kClaimLockTimeoutMs);
  if (hand_over(self)) return false;
  // Nobody answered: any socket file left is a crashed instance's.
  if (locked) QLocalServer::removeServer(endpoint_);
  listen();
  return true;
}

bool LocalSingleInstance::hand_over(const SecondLaunch& self) const {
  QLocalSocket socket;
  socket.connectToServer(endpoint_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  // Without a runtime folder the endpoint lives in the shared temporary
  // folder; a listener of another user is not this user's widget.
  if (!same_user(socket)) return false;
  socket.write(QByteArray::fromStdString(encode_launch_message(self)));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(kWriteTimeoutMs)) return false;
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteTimeoutMs);
  return true;
}

void LocalSingleInstance::release() {
  // Closing the server removes its socket file.
  server_.reset();
}

bool LocalSingleInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(endpoint_)) {
    // Without the guard the widget still works; later launches then start
    // widgets of their own.
    server_.reset();
    return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, [this] { accept_launches(); });
  return true;
}

void LocalSingleInstance::accept_launches() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!same_user(*socket)) {
      socket->abort();
      continue;
    }
    QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    auto handled = std::make_shared<bool>(false);
    auto take = [this, socket, handled] {
      if (*handled) return;
      const bool open = socket->state() == QLocalSocket::ConnectedState;
      if (!socket->canReadLine() && open && socket->bytesAvailable() < kMaxMessageBytes) return;
      *handled = true;
      // Only a whole, well-formed message is a launch: a bare connection,
      // a cut message or stray bytes show nothing.
      const QByteArray line = socket->readLine(kMaxMessageBytes);
      socket->disconnectFromServer();
      const std::optional<SecondLaunch> launch = decode_launch_message(line.toStdString());
      if (launch && on_second_launch_) on_second_launch_(*launch);
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
    QObject::connect(socket, &QLocalSocket::readChannelFinished, socket, take);
    take();
  }
}

}  // namespace zwc::qt
