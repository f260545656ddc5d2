#include "qt/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace zwc::qt {

Status DesktopUrlOpener::open_url(const std::string& url) {
  const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
  // Only web addresses leave the program; anything else could start a local
  // handler for a file or another scheme.
  if (!target.isValid() || (target.scheme() != "https" && target.scheme() != "http")) {
    return Error{"not a web address: " + url};
  }
  if (!QDesktopServices::openUrl(target)) return Error{"no browser could open " + url};
  return {};
}

}  // namespace zwc::qt
