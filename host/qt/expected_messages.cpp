/*
 * Drops warnings whose whole text is one of two fixed messages and passes the rest to the handler
 * installed before.
 */
#include "qt/expected_messages.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace zwc::qt {

namespace {

constexpr std::array<const char*, 2> kExpected = {
    "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled",
    "No suitable graphics backend found",
};

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg) {
    for (const char* expected : kExpected) {
      if (message.trimmed() == QLatin1String(expected)) return;
    }
  }
  if (previous) previous(type, context, message);
}

}  // namespace

// To be called once: a second call would make filter its own predecessor, and the next message
// passed on would recurse without end.
void quiet_expected_messages() { previous = qInstallMessageHandler(filter); }

}  // namespace zwc::qt
