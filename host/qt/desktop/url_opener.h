// Opens links in the user's default browser through xdg-open, started with
// the environment the user gave the widget; the widget's own files through
// the desktop portal's OpenURI.OpenFile where a portal runs, else xdg-open;
// when neither finds an application, a dialog lets the user keep a copy.
#pragma once

#include "platform/url_opener.h"

namespace zwc::qt {

class DesktopUrlOpener : public UrlOpener {
 public:
  Status open_url(const std::string& url) override;
  Status open_file(const std::filesystem::path& file, const std::string& save_title) override;
};

}  // namespace zwc::qt
