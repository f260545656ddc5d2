// Per-user start at login of this program, with no arguments.
#pragma once

#include "platform/result.h"

namespace zwc {

class LoginItems {
 public:
  virtual ~LoginItems() = default;
  // Enabled only when the entry exists and the user has not switched it off.
  virtual Result<bool> is_enabled() = 0;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
};

}  // namespace zwc
