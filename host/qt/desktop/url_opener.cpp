#include "qt/desktop/url_opener.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

#include "qt/dbus/session_bus.h"
#include "qt/desktop/user_environment.h"

namespace zwc::qt {
namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kOpenUri = QStringLiteral("org.freedesktop.portal.OpenURI");

// xdg-open with one argument, in the user's environment and file mask; the
// argument never becomes part of the script.
void prepare_xdg_open(QProcess& opener, const QString& argument) {
  opener.setProgram(QStringLiteral("/bin/sh"));
  opener.setArguments({QStringLiteral("-c"),
                       QStringLiteral("umask %1 && exec xdg-open \"$1\"")
                           .arg(static_cast<unsigned>(user_umask()), 4, 8, QLatin1Char('0')),
                       QStringLiteral("xdg-open"), argument});
  opener.setProcessEnvironment(user_environment());
  opener.setStandardInputFile(QProcess::nullDevice());
}

bool start_xdg_open(const QString& argument) {
  QProcess opener;
  prepare_xdg_open(opener, argument);
  return opener.startDetached();
}

// Nothing took the file: the user chooses where a copy goes (their home
// folder at first, under the file's own name).
void offer_copy(const QString& path, const QString& title) {
  const QString name = QFileInfo(path).fileName();
  const QString target = QFileDialog::getSaveFileName(nullptr, title, QDir::home().filePath(name),
                                                      QStringLiteral("iCalendar (*.ics)"));
  if (target.isEmpty() || target == path) return;
  QFile::remove(target);
  QFile::copy(path, target);
}

// xdg-open's exit status tells whether an application took the file (0) or
// none could (3: no tool, 4: the action failed); it is waited for without
// holding the event loop.
void open_or_offer(const QString& path, const QString& title) {
  auto* opener = new QProcess();
  prepare_xdg_open(*opener, path);
  QObject::connect(opener, &QProcess::finished,
                   [opener, path, title](int code, QProcess::ExitStatus status) {
                     opener->deleteLater();
                     if (status != QProcess::NormalExit || code != 0) offer_copy(path, title);
                   });
  QObject::connect(opener, &QProcess::errorOccurred,
                   [opener, path, title](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     opener->deleteLater();
                     offer_copy(path, title);
                   });
  opener->start();
}

}  // namespace

Status DesktopUrlOpener::open_url(const std::string& url) {
  const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
  // Only web addresses leave the program; anything else could start a local
  // handler for a file or another scheme.
  if (!target.isValid() || (target.scheme() != "https" && target.scheme() != "http")) {
    return Error{"not a web address: " + url};
  }
  // The browser gets the user's environment and file mask, not the ones the
  // widget set up for itself (platform plugin, engine flags, a private
  // mask). A detached start runs no code in the child, so the shell sets
  // the mask; the address goes in as an argument, never into the script.
  if (!start_xdg_open(QString::fromLatin1(target.toEncoded())))
    return Error{"no browser could open " + url};
  return {};
}

// The portal hands the file to the application the user chose for it, also
// from a sandbox, and is given the open file rather than its name. Its answer
// comes later; a portal that refuses leaves it to xdg-open.
Status DesktopUrlOpener::open_file(const std::filesystem::path& file,
                                   const std::string& save_title) {
  const QString path = QString::fromStdString(file.string());
  const QString title = QString::fromStdString(save_title);
  QDBusConnection bus = SessionBus::instance().connection();
  const bool portal =
      bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kPortal).value();
  if (portal) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kOpenUri,
                                                         QStringLiteral("OpenFile"));
      call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << QVariantMap{};
      ::close(fd);  // the descriptor object holds its own copy
      auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), nullptr);
      QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, path, title]() {
        if (QDBusPendingReply<QDBusObjectPath>(*watcher).isError()) open_or_offer(path, title);
        watcher->deleteLater();
      });
      return {};
    }
  }
  open_or_offer(path, title);
  return {};
}

}  // namespace zwc::qt
