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
  // The browser gets the user's environment, not the one the widget set up
  // for itself (platform plugin, engine flags).
  QProcess opener;
  opener.setProgram(QStringLiteral("xdg-open"));
  opener.setArguments({QString::fromLatin1(target.toEncoded())});
  opener.setProcessEnvironment(user_environment());
  opener.setStandardInputFile(QProcess::nullDevice());
  if (!opener.startDetached()) return Error{"no browser could open " + url};
  return {};
}

}  // namespace zwc::qt
