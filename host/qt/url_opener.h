// Opens links in the user's default browser through xdg-open, started with
// the environment the user gave the widget; the widget's own files through
// the desktop portal's OpenURI.OpenFile where a portal runs, else xdg-open.
#pragma once

#include "platform/url_opener.h"

namespace zwc::qt {

class DesktopUrlOpener : public UrlOpener {
 public:
  Status open_url(const std::string& url) override;
  Status open_file(const std::filesystem::path& file) override;
};

}  // namespace zwc::qt
