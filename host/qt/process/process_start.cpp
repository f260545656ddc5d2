#include "qt/process/process_start.h"

#include <malloc.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <optional>

#include "core/debug_log.h"
#include "core/engine_flags.h"
#include "core/scale_factor.h"
#include "freedesktop/launch_message.h"
#include "qt/desktop/user_environment.h"
#include "qt/process/environment.h"
#include "qt/process/expected_messages.h"
#include "qt/web/app_scheme.h"

namespace zwc::qt {
namespace {

// A Wayland client can neither place its own window nor grab a global key,
// so the widget runs on X11 (XWayland included) whenever an X server answers.
void prefer_x11() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("DISPLAY")) {
    return;
  }
  xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
  const bool reachable = probe && !xcb_connection_has_error(probe);
  if (probe) xcb_disconnect(probe);
  if (reachable) qputenv("QT_QPA_PLATFORM", "xcb");
}

// The X screen's size in device pixels, when the widget runs on X.
std::optional<zwc::ScreenPixels> x_screen_pixels() {
  if (qgetenv("QT_QPA_PLATFORM") != "xcb") return std::nullopt;
  int number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &number);
  std::optional<zwc::ScreenPixels> pixels;
  if (connection && !xcb_connection_has_error(connection)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem && i < number; ++i) xcb_screen_next(&it);
    if (it.rem) pixels = zwc::ScreenPixels{it.data->width_in_pixels, it.data->height_in_pixels};
  }
  if (connection) xcb_disconnect(connection);
  return pixels;
}

// A QT_SCALE_FACTOR that would hide or cut the card is dropped before the
// toolkit reads it (see scale_factor.h); the widget then runs at the
// desktop's own scale.
void drop_unusable_scale_factor() {
  if (!qEnvironmentVariableIsSet(zwc::kScaleFactorVariable)) return;
  const std::string value = qgetenv(zwc::kScaleFactorVariable).toStdString();
  const auto refusal = zwc::scale_factor_refusal(value, x_screen_pixels());
  if (!refusal) return;
  qunsetenv(zwc::kScaleFactorVariable);
  std::fprintf(stderr, "%s\n", refusal->c_str());
  const QtEnvironment environment;
  zwc::DebugLog(environment).write(*refusal);
}

// The engine's switches: the user's own, then the host's (see engine_flags.h).
void set_engine_flags() {
  const std::string flags = zwc::engine_flags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString());
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray::fromStdString(flags));
}

// The engine runs some twenty threads, and glibc gives each thread that
// allocates an arena of its own (up to eight per core), each keeping its own
// part-used pages. The widget's threads allocate little and seldom at once:
// two arenas hold the same with fewer pages. MALLOC_ARENA_MAX still wins.
void share_malloc_arenas() {
  if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
}

// Qt's scene composes the engine's software frames in software too (see
// face_view.cpp), so unless the user picked another scene backend the process
// needs no OpenGL at all: no shared context and no GL driver loaded at start,
// which spares both memory and start-up time. A scene on OpenGL needs the
// contexts shared with the engine.
void choose_opengl_use() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
      qEnvironmentVariableIsSet("QMLSCENE_DEVICE")) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return;
  }
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  quiet_expected_messages();
}

// The launcher's identity for this launch. Read before Qt starts: Qt takes
// DESKTOP_STARTUP_ID out of the environment for its own first window.
std::string launch_startup_id() {
  for (const char* name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
    const QByteArray value = qgetenv(name);
    if (!value.isEmpty()) return value.toStdString();
  }
  return {};
}

}  // namespace

std::string prepare_process() {
  share_malloc_arenas();
  capture_user_environment();
  const std::string startup_id = accepted_startup_id(launch_startup_id());
  prefer_x11();
  drop_unusable_scale_factor();
  return startup_id;
}

void prepare_engine() {
  set_engine_flags();
  choose_opengl_use();
  register_app_scheme();
}

void name_application() {
  // The engine's start-up report is noise on a user's terminal; QT_LOGGING_RULES still wins.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QApplication::setApplicationName(QStringLiteral("zephalo-world-clock"));
  QApplication::setApplicationVersion(QStringLiteral(ZWC_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(ZWC_APP_ID));
  // Hiding the widget must never end the program; only Quit does.
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace zwc::qt
