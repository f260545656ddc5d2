#include "qt/url_opener.h"

#include <QProcess>
#include <QUrl>

#include "qt/user_environment.h"

namespace zwc::qt {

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
  QProcess opener;
  opener.setProgram(QStringLiteral("/bin/sh"));
  opener.setArguments({QStringLiteral("-c"),
                       QStringLiteral("umask %1 && exec xdg-open \"$1\"")
                           .arg(static_cast<unsigned>(user_umask()), 4, 8, QLatin1Char('0')),
                       QStringLiteral("xdg-open"), QString::fromLatin1(target.toEncoded())});
  opener.setProcessEnvironment(user_environment());
  opener.setStandardInputFile(QProcess::nullDevice());
  if (!opener.startDetached()) return Error{"no browser could open " + url};
  return {};
}

}  // namespace zwc::qt
