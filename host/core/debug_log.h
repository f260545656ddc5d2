// Optional plain-text trace of the host's geometry decisions, for diagnosing
// placement problems on a user's machine. Switched on by the presence of
// WC_DEBUG (any value, even empty); it never affects behaviour.
#pragma once

#include <string>

#include "platform/environment.h"

namespace zwc {

inline constexpr const char* kDebugLogSwitch = "WC_DEBUG";
inline constexpr const char* kDebugLogFileName = "world-clock-debug.log";

class DebugLog {
 public:
  explicit DebugLog(const Environment& environment) : environment_(environment) {}

  // Appends the message and a line feed to the log file in the temporary
  // folder when the log is on. A log that cannot be written changes nothing
  // else; the first time, stderr says where it could not be written.
  void write(std::string message) const;

 private:
  const Environment& environment_;
};

}  // namespace zwc
