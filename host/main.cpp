// Zephalo World Clock: assembles the Qt backend and the portable core.
//
// Start-up order: the single-instance guard first (a second launch hands
// over and ends here), then the per-user storage lock (a widget of this user
// on another display ends the launch here; an older one still closing is
// waited for), then the login items, the URL opener and the hotkey
// service; then the command handler, the setup hook and the window-event
// handler; then the event loop runs until Quit, or until logout or Ctrl+C
// (SIGTERM, SIGHUP, SIGINT) ask for the same.
//
// Teardown runs in reverse: the window with the page and view, then the web
// profile, then the application. Before it starts, the host saves what it
// holds and a watchdog bounds it (quit_watchdog.h). That order matters to the web engine: a page
// must go before its profile, and the profile's end is what commits the
// face's web storage (its settings) to disk, which needs the application
// still running.

#include <malloc.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle/face_bundle.h"
#include "core/app.h"
#include "core/commands.h"
#include "core/debug_log.h"
#include "core/desktop_look.h"
#include "core/engine_flags.h"
#include "core/placement.h"
#include "core/scale_factor.h"
#include "core/setup.h"
#include "core/shell_handlers.h"
#include "core/team_launch.h"
#include "freedesktop/autostart.h"
#include "freedesktop/launch_message.h"
#include "freedesktop/zone_database.h"
#include "qt/hotkey/desktop_hotkey.h"
#include "qt/desktop/desktop_settings.h"
#include "qt/process/environment.h"
#include "qt/process/event_loop.h"
#include "qt/process/expected_messages.h"
#include "qt/window/frameless_window.h"
#include "qt/hotkey/gsettings_keybindings.h"
#include "qt/hooks/page_hooks.h"
#include "qt/desktop/minute_clock.h"
#include "qt/process/quit_signals.h"
#include "qt/process/quit_watchdog.h"
#include "qt/desktop/resident_memory.h"
#include "qt/process/restart.h"
#include "qt/process/shell.h"
#include "qt/instance/single_instance.h"
#include "qt/instance/startup_identity.h"
#include "qt/instance/storage_lock.h"
#include "qt/tray/tray.h"
#include "qt/desktop/url_opener.h"
#include "qt/desktop/user_environment.h"
#include "qt/web/app_scheme.h"
#include "qt/web/face_view.h"
#include "qt/web/guarded_page.h"
#include "qt/window/window.h"
#include "qt/desktop/zone_files_watch.h"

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
  const zwc::qt::QtEnvironment environment;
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
  zwc::qt::quiet_expected_messages();
}

int stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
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

zwc::SecondLaunch this_launch(int argc, char** argv, std::string startup_id) {
  zwc::SecondLaunch launch;
  launch.startup_id = std::move(startup_id);
  launch.args.assign(argv, argv + argc);
  launch.working_dir = QDir::currentPath().toStdString();
  return launch;
}

// A second launch with --export hands the request over and, for the script
// that called it, waits until the running widget has written the file (a
// new file, or the old one replaced), so its exit status says whether it
// was.
class ExportWatch {
 public:
  explicit ExportWatch(const zwc::SecondLaunch& launch) {
    for (const zwc::TeamRequest& request : zwc::team_requests(launch.args, launch.working_dir)) {
      if (request.kind == zwc::TeamRequest::Kind::kExport)
        files_.push_back({request.file, stamp(request.file)});
    }
  }

  bool asked() const { return !files_.empty(); }

  int wait() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const auto& [file, before] : files_) {
      while (stamp(file) == before) {
        if (std::chrono::steady_clock::now() >= deadline) {
          std::fprintf(stderr, "%s did not write the team file %s\n", ZWC_PRODUCT_NAME,
                       file.c_str());
          return 1;
        }
        QThread::msleep(50);
      }
    }
    return 0;
  }

 private:
  // The file's identity and time of change; none while it is missing.
  static std::optional<std::pair<uint64_t, int64_t>> stamp(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return std::pair<uint64_t, int64_t>{
        static_cast<uint64_t>(st.st_ino),
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  std::vector<std::pair<std::filesystem::path, std::optional<std::pair<uint64_t, int64_t>>>> files_;
};

std::vector<uint8_t> tray_icon_png() {
  QFile file(QStringLiteral(":/zephalo/tray-32.png"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// How long a start waits for an older process that still holds the storage
// (one that is closing normally lets go well within this), and how often it
// looks again afterwards.
constexpr auto kStorageWait = std::chrono::milliseconds(3000);
constexpr auto kStorageRetry = std::chrono::milliseconds(250);

// The page shows it in the user's language: it looks the English text up in its catalogue.
// TRANSLATORS: shown on the card while an older copy of the widget is still shutting down.
constexpr char kStillClosingNotice[] =
    N_("Another Zephalo World Clock is still closing; your clocks will be back in a moment");

// The display of a widget of this user that runs on another display and
// holds the storage; none when the holder is closing or runs on this one.
std::optional<QString> display_elsewhere(const zwc::qt::StorageLock& lock) {
  const QString holder = lock.holder_state();
  if (!holder.startsWith(QStringLiteral("running "))) return std::nullopt;
  const QString display = holder.mid(8);
  const std::string own =
      zwc::display_key(qgetenv("DISPLAY").toStdString(), qgetenv("WAYLAND_DISPLAY").toStdString());
  if (display == QString::fromStdString(own)) return std::nullopt;
  return display;
}

// True once this process holds the storage; false when another one still
// holds it after the wait, or at once when it is a widget on another display.
bool wait_for_storage(zwc::qt::StorageLock& lock) {
  const auto deadline = std::chrono::steady_clock::now() + kStorageWait;
  while (!lock.try_take()) {
    if (std::chrono::steady_clock::now() >= deadline || display_elsewhere(lock)) return false;
    QThread::msleep(100);
  }
  return true;
}

std::filesystem::path autostart_folder(const zwc::Environment& environment) {
  const auto config = environment.config_dir();
  return config ? *config / "autostart" : std::filesystem::path("autostart");
}

}  // namespace

// The hotkey's news go to the debug log; its problems to stderr as well.
std::unique_ptr<zwc::Hotkey> make_hotkey(const zwc::Environment& environment) {
  return std::make_unique<zwc::qt::DesktopHotkey>(
      [log = zwc::DebugLog(environment)](bool warning, const std::string& text) {
        log.write("hotkey: " + text);
        if (warning) std::fprintf(stderr, "hotkey: %s\n", text.c_str());
      });
}

int main(int argc, char** argv) {
  share_malloc_arenas();
  zwc::qt::capture_user_environment();
  const std::string startup_id = zwc::accepted_startup_id(launch_startup_id());
  prefer_x11();
  drop_unusable_scale_factor();
  zwc::qt::choose_devtools_endpoint();
  set_engine_flags();
  choose_opengl_use();
  zwc::qt::register_app_scheme();
  // The widget's options are its own: --toggle matters only to a second
  // launch (it is handed to the running widget; a first launch starts shown
  // as always), --import and --export FILE to either (core/team_launch.h).
  // Nothing else may read the arguments: Qt would act on -platform, -style,
  // -reverse or -qwindowgeometry, and the web engine takes Chromium switches
  // from the application's arguments, a remote-debugging port among them.
  // Both see only the program's name.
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
  QWindow* main_handle = nullptr;
  zwc::qt::LocalSingleInstance single_instance;
  const auto on_launch = [&core, &main_handle](const zwc::SecondLaunch& launch) {
    if (!core) return;
    zwc::qt::set_startup_id(main_handle, launch.startup_id);
    zwc::on_second_instance(*core, launch);
    zwc::qt::finish_startup(main_handle, launch.startup_id);
  };
  const zwc::SecondLaunch launch = this_launch(argc, argv, startup_id);
  const ExportWatch export_watch(launch);
  const bool first = single_instance.claim(launch, on_launch);
  if (!first) return export_watch.wait();
  // An export is the running widget's team: with none running there is
  // nothing to export, and a script must not wait on a widget it started.
  if (export_watch.asked()) {
    std::fprintf(stderr, "%s is not running: there is no team to export\n", ZWC_PRODUCT_NAME);
    return 1;
  }

  // One widget per user: the storage is the user's, whatever the display.
  zwc::qt::StorageLock storage_lock;
  const bool storage_ours = wait_for_storage(storage_lock);
  if (!storage_ours) {
    if (const auto elsewhere = display_elsewhere(storage_lock)) {
      std::fprintf(stderr, "%s already runs for this user on display %s\n", ZWC_PRODUCT_NAME,
                   elsewhere->toLocal8Bit().constData());
      return 0;
    }
  }

  zwc::qt::QtEnvironment environment;
  const auto executable = environment.executable_path();
  zwc::XdgAutostart login_items(autostart_folder(environment),
                                executable.value_or(std::filesystem::path(argv[0])));
  zwc::qt::DesktopUrlOpener url_opener;
  const std::unique_ptr<zwc::Hotkey> hotkey = make_hotkey(environment);
  zwc::qt::QtTray tray;
  zwc::qt::QtShell shell;
  zwc::qt::QtEventLoop loop(&application);
  zwc::qt::GSettingsKeybindings keybindings;
  zwc::qt::RealtimeMinuteClock minute_clock;
  zwc::qt::LinuxResidentMemory resident_memory;
  zwc::App app({shell, loop, environment, login_items, url_opener, tray, *hotkey, keybindings,
                minute_clock, resident_memory});
  core = &app;
  // The tray's texts come from the catalogue the face imports, bundled with it.
  app.set_catalogue_reader([](const std::string& tag) -> std::optional<std::string> {
    auto file = zwc::load_bundled("/i18n/" + tag + ".js");
    if (!file) return std::nullopt;
    return std::move(file->body);
  });

  // The engine's expected start-up lines stay off the terminal until the page has loaded (or,
  // should it never load, for a while).
  zwc::qt::QuietEngineStart quiet_engine_start;
  QTimer quiet_engine_deadline;
  quiet_engine_deadline.setSingleShot(true);
  QObject::connect(&quiet_engine_deadline, &QTimer::timeout,
                   [&quiet_engine_start] { quiet_engine_start.end(); });
  quiet_engine_deadline.start(std::chrono::seconds(30));

  // The web profile outlives the window and its page.
  QObject web_owner;
  zwc::qt::FramelessWindow window;
  const zwc::qt::FaceView face = zwc::qt::create_face_view(
      &window, &web_owner,
      storage_ours ? zwc::qt::FaceStorage::kOnDisk : zwc::qt::FaceStorage::kInMemory);
  if (!face.view) return stop(std::string(zwc::kBuildFailureMessage) + ": host scripts missing");
  QObject::connect(face.page, &QWebEnginePage::loadFinished, &quiet_engine_deadline,
                   [&quiet_engine_start, &quiet_engine_deadline] {
                     quiet_engine_deadline.stop();
                     quiet_engine_start.end();
                   });
  window.set_view(face.view);
  window.create_hidden();
  main_handle = window.windowHandle();
  // A StatusNotifierItem takes its title and id from the application name.
  // The windows' X11 class, which desktop entries match, was fixed from the
  // old name when the first window was created.
  QApplication::setApplicationName(QStringLiteral(ZWC_PRODUCT_NAME));
  zwc::qt::QtWindow main_window(&window, face.channel);
  shell.set_main_window(&main_window);

  face.channel->set_command_handler([&app](const std::string& name, const std::string& args) {
    return zwc::dispatch_command_text(app, name, args);
  });
  window.set_event_handler([&app](zwc::WindowEventKind kind) { zwc::on_window_event(app, kind); });

  const zwc::SetupOutcome setup = zwc::run_setup(app, tray_icon_png());
  if (!setup.ok()) return stop(setup.fatal_message());
  // A first launch's --import or --export waits for the page.
  zwc::on_team_requests(app, this_launch(argc, argv, {}));

  // The web engine does not see the desktop's colour scheme, contrast or
  // animation switch; the portal's values go to the page instead.
  zwc::DesktopLook desktop_look;
  std::vector<zwc::DesktopSettingKey> desktop_keys;
  for (const zwc::PortalKey& k : zwc::kPortalKeys) {
    desktop_keys.push_back({std::string(k.space), std::string(k.key)});
  }
  zwc::qt::DesktopSettings desktop_settings;
  desktop_settings.start(desktop_keys, [&desktop_look, &tray, channel = face.channel](
                                           const std::string& space, const std::string& key,
                                           const zwc::DesktopSettingValue& value) {
    if (!zwc::apply_portal_setting(desktop_look, space, key, value)) return;
    channel->set_desktop_settings(QString::fromStdString(zwc::desktop_look_json(desktop_look)));
    // The panel follows the desktop's scheme; an icon showing the time takes its text colour.
    if (desktop_look.color_scheme && *desktop_look.color_scheme != "none") {
      tray.set_dark_panel(*desktop_look.color_scheme == "dark");
    }
  });

  zwc::qt::attach_page_hooks(face.page, &application);

  // The card follows a new zone of the user or an updated database at once.
  const zwc::qt::ZoneFilesWatch zone_watch(
      QString::fromUtf8(zwc::kLocalTimeLink),
      QString::fromStdString(zwc::zone_folder(environment.get_env("TZDIR")).string()),
      [&app] { app.follow_zone_changes(); });

  // Started while an older process still holds the storage: the face shows
  // the host's copy of the settings from memory and keeps none of its
  // changes; once the older process has ended, the widget starts over on
  // the storage.
  QTimer storage_retry;
  if (!storage_ours) {
    app.log().write(kStillClosingNotice);
    std::fprintf(stderr, "%s\n", kStillClosingNotice);
    zwc::release_settings_storage(app);
    face.channel->set_notice(QString::fromStdString(zwc::json_text(kStillClosingNotice)));
    storage_retry.setInterval(kStorageRetry);
    QObject::connect(&storage_retry, &QTimer::timeout, [&] {
      if (!storage_lock.try_take()) return;
      storage_retry.stop();
      app.log().write("storage: free again; the widget starts over on it");
      single_instance.release();
      zwc::qt::restart_in_place(argv);
      // Without a fresh start the face stays on its copy, and says why.
      app.log().write("storage: the widget could not start over; restart it to keep changes");
    });
    storage_retry.start();
  }

  // Quitting saves what the host holds at once, then the teardown has a
  // grace period before the watchdog ends the process.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, [&] {
    single_instance.release();
    zwc::write_settings(app);
    storage_lock.mark_closing();
    zwc::qt::start_quit_watchdog();
  });
  // Last, after the web engine started: it resets these signals when it does.
  zwc::qt::QuitSignals quit_signals;
  if (!quit_signals.install()) std::fprintf(stderr, "quit signals unavailable\n");
  return application.exec();
}
