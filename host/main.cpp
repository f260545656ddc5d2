// Zephalo World Clock: assembles the Qt backend and the portable core.
//
// Start-up order: the single-instance guard first (a second launch hands
// over and ends here), then the login items, the URL opener and the hotkey
// service; then the command handler, the setup hook and the window-event
// handler; then the event loop runs until Quit, or until logout or Ctrl+C
// (SIGTERM, SIGHUP, SIGINT) ask for the same.
//
// Teardown runs in reverse: the window with the page and view, then the web
// profile, then the application. That order matters to the web engine: a page
// must go before its profile, and the profile's end is what commits the
// face's web storage (its settings) to disk, which needs the application
// still running.

#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/autostart.h"
#include "core/commands.h"
#include "core/engine_flags.h"
#include "core/placement.h"
#include "core/setup.h"
#include "core/shell_handlers.h"
#include "qt/environment.h"
#include "qt/event_loop.h"
#include "qt/frameless_window.h"
#include "qt/hooks/page_hooks.h"
#include "qt/hotkey.h"
#include "qt/quit_signals.h"
#include "qt/shell.h"
#include "qt/single_instance.h"
#include "qt/tray.h"
#include "qt/url_opener.h"
#include "qt/web/app_scheme.h"
#include "qt/web/face_view.h"
#include "qt/web/guarded_page.h"
#include "qt/window.h"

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

// The engine's switches: the user's own, then the host's --disable-gpu.
void set_engine_flags() {
  const std::string flags = zwc::engine_flags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString());
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray::fromStdString(flags));
}

int stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

zwc::SecondLaunch this_launch(int argc, char** argv) {
  zwc::SecondLaunch launch;
  launch.args.assign(argv, argv + argc);
  launch.working_dir = QDir::currentPath().toStdString();
  return launch;
}

std::vector<uint8_t> tray_icon_png() {
  QFile file(QStringLiteral(":/zephalo/tray-32.png"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::filesystem::path autostart_folder(const zwc::Environment& environment) {
  const auto config = environment.config_dir();
  return config ? *config / "autostart" : std::filesystem::path("autostart");
}

}  // namespace

int main(int argc, char** argv) {
  prefer_x11();
  set_engine_flags();
  zwc::qt::register_app_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The widget has no command-line options, and nothing else may read them:
  // Qt would act on -platform, -style, -reverse or -qwindowgeometry, and the
  // web engine takes Chromium switches from the application's arguments, a
  // remote-debugging port among them. Both see only the program's name.
  static char program[] = "zephalo-world-clock";
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  QApplication application(qt_argc, qt_argv);
  // The engine's start-up report is noise on a user's terminal; QT_LOGGING_RULES still wins.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QApplication::setApplicationName(QStringLiteral("zephalo-world-clock"));
  QApplication::setApplicationVersion(QStringLiteral(ZWC_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(ZWC_APP_ID));
  // Hiding the widget must never end the program; only Quit does.
  QApplication::setQuitOnLastWindowClosed(false);

  zwc::App* core = nullptr;
  zwc::qt::LocalSingleInstance single_instance;
  const bool first =
      single_instance.claim(this_launch(argc, argv), [&core](const zwc::SecondLaunch& launch) {
        if (core) zwc::on_second_instance(*core, launch);
      });
  if (!first) return 0;

  zwc::qt::QtEnvironment environment;
  const auto executable = environment.executable_path();
  zwc::XdgAutostart login_items(autostart_folder(environment),
                                executable.value_or(std::filesystem::path(argv[0])));
  zwc::qt::DesktopUrlOpener url_opener;
  zwc::qt::X11Hotkey hotkey;
  zwc::qt::QtTray tray;
  zwc::qt::QtShell shell;
  zwc::qt::QtEventLoop loop(&application);
  zwc::App app({shell, loop, environment, login_items, url_opener, tray, hotkey});
  core = &app;

  // The web profile outlives the window and its page.
  QObject web_owner;
  zwc::qt::FramelessWindow window;
  const zwc::qt::FaceView face = zwc::qt::create_face_view(&window, &web_owner);
  if (!face.view) return stop(std::string(zwc::kBuildFailureMessage) + ": host scripts missing");
  window.set_view(face.view);
  window.create_hidden();
  zwc::qt::QtWindow main_window(&window, face.channel);
  shell.set_main_window(&main_window);

  face.channel->set_command_handler([&app](const std::string& name, const std::string& args) {
    return zwc::dispatch_command_text(app, name, args);
  });
  window.set_event_handler([&app](zwc::WindowEventKind kind) { zwc::on_window_event(app, kind); });

  const zwc::SetupOutcome setup = zwc::run_setup(app, tray_icon_png());
  if (!setup.ok()) return stop(setup.fatal_message());

  zwc::qt::attach_page_hooks(face.page, &application);
  // Last, after the web engine started: it resets these signals when it does.
  zwc::qt::QuitSignals quit_signals;
  if (!quit_signals.install()) std::fprintf(stderr, "quit signals unavailable\n");
  return application.exec();
}
