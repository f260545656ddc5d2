/*
 * Keeps one process-wide copy of the environment and hands it out by value.
 */
#include "qt/user_environment.h"

#include <optional>

namespace zwc::qt {

namespace {

// Empty until the capture, which is how user_environment knows to fall back to the current
// environment.
std::optional<QProcessEnvironment>& captured() {
  static std::optional<QProcessEnvironment> environment;
  return environment;
}

}  // namespace

void capture_user_environment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
  environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
  captured() = environment;
}

QProcessEnvironment user_environment() {
  return captured().value_or(QProcessEnvironment::systemEnvironment());
}

}  // namespace zwc::qt
