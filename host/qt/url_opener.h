// Opens links in the user's default browser (xdg-open under the hood).
#pragma once

#include "platform/url_opener.h"

namespace zwc::qt {

class DesktopUrlOpener : public UrlOpener {
 public:
  Status open_url(const std::string& url) override;
};

}  // namespace zwc::qt
