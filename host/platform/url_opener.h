// Opens links in the user's default browser, and the widget's own files
// with the desktop's application for them.
#pragma once

#include <filesystem>
#include <string>

#include "platform/result.h"

namespace zwc {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual Status open_url(const std::string& url) = 0;
  // A file the widget wrote (a meeting's .ics): the desktop's calendar opens
  // it; when no application takes it, the user is asked where to keep a copy,
  // in a dialog of this title.
  virtual Status open_file(const std::filesystem::path& file, const std::string& save_title) = 0;
};

}  // namespace zwc
