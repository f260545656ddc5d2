#include "qt/process/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>

namespace zwc::qt {

namespace {

std::optional<std::filesystem::path> as_path(const QString& dir) {
  if (dir.isEmpty()) return std::nullopt;
  return std::filesystem::path(dir.toStdString());
}

}  // namespace

std::optional<std::string> QtEnvironment::get_env(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> QtEnvironment::temp_dir() const {
  // Qt answers nothing when TMPDIR names a folder that does not exist; the
  // folder as named still says where a file could not be written.
  const QString dir = QDir::tempPath();
  return as_path(dir.isEmpty() ? qEnvironmentVariable("TMPDIR") : dir);
}

std::optional<std::filesystem::path> QtEnvironment::config_dir() const {
  return as_path(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

std::optional<std::filesystem::path> QtEnvironment::executable_path() const {
  return as_path(QCoreApplication::applicationFilePath());
}

}  // namespace zwc::qt
