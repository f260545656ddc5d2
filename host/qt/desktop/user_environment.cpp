/*
 * Keeps one process-wide copy of the launch environment and file mask, filled by
 * capture_user_environment() and read back by the two getters.
 */
#include "qt/desktop/user_environment.h"

#include <sys/stat.h>

#include <optional>

namespace zwc::qt {

namespace {

std::optional<QProcessEnvironment>& captured() {
  static std::optional<QProcessEnvironment> environment;
  return environment;
}

mode_t& captured_umask() {
  static mode_t mask = 022;
  return mask;
}

}  // namespace

void capture_user_environment() {
  // umask() returns the mask it replaces, so one call both saves the user's and sets 077, which
  // leaves new files to their owner.
  captured_umask() = ::umask(077);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
  environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
  captured() = environment;
}

mode_t user_umask() { return captured_umask(); }

QProcessEnvironment user_environment() {
  return captured().value_or(QProcessEnvironment::systemEnvironment());
}

}  // namespace zwc::qt
