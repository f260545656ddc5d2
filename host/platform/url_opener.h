// Opens links in the user's default browser.
#pragma once

#include <string>

#include "platform/result.h"

namespace zwc {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual Status open_url(const std::string& url) = 0;
};

}  // namespace zwc
