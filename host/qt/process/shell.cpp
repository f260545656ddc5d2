/*
 * Finds the one registered window by its label and ends the program through Qt, or through
 * std::exit without an application object.
 */
#include "qt/process/shell.h"

#include <QCoreApplication>
#include <cstdlib>

namespace zwc::qt {

Window* QtShell::find_window(const std::string& label) {
  return label == "main" ? main_window_ : nullptr;
}

void QtShell::request_exit(int code) {
  if (QCoreApplication::instance()) {
    QCoreApplication::exit(code);
  } else {
    std::exit(code);
  }
}

}  // namespace zwc::qt
