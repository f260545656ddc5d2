// Zephalo World Clock: assembles the Qt backend and the portable core.
//
// Start-up order: the single-instance guard first (a second launch hands
// over and ends here), then the per-user storage lock (a widget of this user
// on another display ends the launch here; an older one still closing is
// waited for), then the platform's services and the core; then the window
// with its page, the command handler, the setup and the desktop's look; then
// the event loop runs until Quit, or until logout or Ctrl+C (SIGTERM, SIGHUP,
// SIGINT) ask for the same.
//
// Teardown runs in reverse: the window with the page and view, then the web
// profile, then the application. Before it starts, the host saves what it
// holds and a watchdog bounds it (quit_watchdog.h). That order matters to the web engine: a page
// must go before its profile, and the profile's end is what commits the
// face's web storage (its settings) to disk, which needs the application
// still running.

#include <QApplication>
#include <QFile>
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
#include "core/launch_handlers.h"
#include "core/placement.h"
#include "core/settings_store.h"
#include "core/setup.h"
#include "core/team_launch.h"
#include "core/translations.h"
#include "freedesktop/autostart.h"
#include "freedesktop/zone_database.h"
#include "qt/desktop/desktop_settings.h"
#include "qt/desktop/minute_clock.h"
#include "qt/desktop/resident_memory.h"
#include "qt/desktop/url_opener.h"
#include "qt/desktop/zone_files_watch.h"
#include "qt/hooks/page_hooks.h"
#include "qt/hotkey/desktop_hotkey.h"
#include "qt/hotkey/gsettings_keybindings.h"
#include "qt/instance/export_watch.h"
#include "qt/instance/single_instance.h"
#include "qt/instance/startup_identity.h"
#include "qt/instance/storage_lock.h"
#include "qt/process/environment.h"
#include "qt/process/event_loop.h"
#include "qt/process/expected_messages.h"
#include "qt/process/process_start.h"
#include "qt/process/quit_signals.h"
#include "qt/process/quit_watchdog.h"
#include "qt/process/restart.h"
#include "qt/process/shell.h"
#include "qt/tray/tray.h"
#include "qt/web/face_view.h"
#include "qt/web/guarded_page.h"
#include "qt/window/frameless_window.h"
#include "qt/window/window.h"

namespace {

int stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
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

// How often a start that found the storage held looks again.
constexpr auto kStorageRetry = std::chrono::milliseconds(250);

// The page shows it in the user's language: it looks the English text up in its catalogue.
// TRANSLATORS: shown on the card while an older copy of the widget is still shutting down.
constexpr char kStillClosingNotice[] =
    N_("Another Zephalo World Clock is still closing; your clocks will be back in a moment");

// The first launch keeps the widget; a later one hands its command line over
// to it. The widget is known once it is built: a launch that arrives before
// is dropped, as the first launch's own window is on its way.
class Handover {
 public:
  // Ends the launch with this status unless it is the first one.
  std::optional<int> claim(int argc, char** argv, const std::string& startup_id) {
    const zwc::SecondLaunch launch = zwc::qt::this_launch(argc, argv, startup_id);
    const zwc::qt::ExportWatch export_watch(launch);
    const bool first = single_instance_.claim(launch, [this](const zwc::SecondLaunch& later) {
      if (!core_) return;
      zwc::qt::set_startup_id(main_handle_, later.startup_id);
      zwc::on_second_instance(*core_, later);
      zwc::qt::finish_startup(main_handle_, later.startup_id);
    });
    if (!first) return export_watch.wait();
    // An export is the running widget's team: with none running there is
    // nothing to export, and a script must not wait on a widget it started.
    if (export_watch.asked()) {
      std::fprintf(stderr, "%s is not running: there is no team to export\n", ZWC_PRODUCT_NAME);
      return 1;
    }
    return std::nullopt;
  }

  void reach(zwc::App& core, QWindow* main_handle) {
    core_ = &core;
    main_handle_ = main_handle;
  }
  void release() { single_instance_.release(); }

 private:
  zwc::qt::LocalSingleInstance single_instance_;
  zwc::App* core_ = nullptr;
  QWindow* main_handle_ = nullptr;
};

// The hotkey's news go to the debug log; its problems to stderr as well.
std::unique_ptr<zwc::Hotkey> make_hotkey(const zwc::Environment& environment) {
  return std::make_unique<zwc::qt::DesktopHotkey>(
      [log = zwc::DebugLog(environment)](bool warning, const std::string& text) {
        log.write("hotkey: " + text);
        if (warning) std::fprintf(stderr, "hotkey: %s\n", text.c_str());
      });
}

// The platform's services on Qt and the desktop, which the core is built on.
struct Services {
  Services(QApplication& application, const char* argv0)
      : login_items(autostart_folder(environment),
                    environment.executable_path().value_or(std::filesystem::path(argv0))),
        hotkey(make_hotkey(environment)),
        loop(&application) {}

  zwc::Platform platform() {
    return {shell,   loop,        environment,  login_items,     url_opener,      tray,
            *hotkey, keybindings, minute_clock, resident_memory, desktop_settings};
  }

  zwc::qt::QtEnvironment environment;
  zwc::XdgAutostart login_items;
  zwc::qt::DesktopUrlOpener url_opener;
  std::unique_ptr<zwc::Hotkey> hotkey;
  zwc::qt::QtTray tray;
  zwc::qt::QtShell shell;
  zwc::qt::QtEventLoop loop;
  zwc::qt::GSettingsKeybindings keybindings;
  zwc::qt::RealtimeMinuteClock minute_clock;
  zwc::qt::LinuxResidentMemory resident_memory;
  zwc::qt::PortalDesktopSettings desktop_settings;
};

// The tray's texts come from the catalogue the face imports, bundled with it.
void read_catalogues_from_bundle(zwc::App& app) {
  app.set_catalogue_reader([](const std::string& tag) -> std::optional<std::string> {
    auto file = zwc::load_bundled("/generated/i18n/" + tag + ".js");
    if (!file) return std::nullopt;
    return std::move(file->body);
  });
}

// The engine's expected start-up lines stay off the terminal until the page
// has loaded (or, should it never load, for a while).
class QuietUntilLoaded {
 public:
  QuietUntilLoaded() {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [this] { quiet_.end(); });
    deadline_.start(std::chrono::seconds(30));
  }
  void end_on_load(QWebEnginePage* page) {
    QObject::connect(page, &QWebEnginePage::loadFinished, &deadline_, [this] {
      deadline_.stop();
      quiet_.end();
    });
  }

 private:
  zwc::qt::QuietEngineStart quiet_;
  QTimer deadline_;
};

// The page's commands go to the core, the window's events too.
void connect_core(zwc::App& app, const zwc::qt::FaceView& face, zwc::qt::FramelessWindow& window) {
  face.channel->set_command_handler([&app](const std::string& name, const std::string& args) {
    return zwc::dispatch_command_text(app, name, args);
  });
  window.set_event_handler([&app](zwc::WindowEventKind kind) { zwc::on_window_event(app, kind); });
}

// Started while an older process still holds the storage: the face shows
// the host's copy of the settings from memory and keeps none of its
// changes; once the older process has ended, the widget starts over on the
// storage.
void start_over_once_storage_is_free(zwc::App& app, const zwc::qt::FaceView& face,
                                     zwc::qt::StorageLock& storage_lock, Handover& handover,
                                     QTimer& retry, char** argv) {
  app.log().write(kStillClosingNotice);
  std::fprintf(stderr, "%s\n", kStillClosingNotice);
  zwc::release_settings_storage(app);
  face.channel->set_notice(QString::fromStdString(zwc::json_text(kStillClosingNotice)));
  retry.setInterval(kStorageRetry);
  QObject::connect(&retry, &QTimer::timeout, [&app, &storage_lock, &handover, &retry, argv] {
    if (!storage_lock.try_take()) return;
    retry.stop();
    app.log().write("storage: free again; the widget starts over on it");
    handover.release();
    zwc::qt::restart_in_place(argv);
    // Without a fresh start the face stays on its copy, and says why.
    app.log().write("storage: the widget could not start over; restart it to keep changes");
  });
  retry.start();
}

// Quitting saves what the host holds at once, then the teardown has a
// grace period before the watchdog ends the process.
void save_at_quit(QApplication& application, zwc::App& app, Handover& handover,
                  zwc::qt::StorageLock& storage_lock) {
  QObject::connect(&application, &QCoreApplication::aboutToQuit, [&app, &handover, &storage_lock] {
    handover.release();
    zwc::write_settings(app);
    storage_lock.mark_closing();
    zwc::qt::start_quit_watchdog();
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string startup_id = zwc::qt::prepare_process();
  zwc::qt::choose_devtools_endpoint();
  zwc::qt::prepare_engine();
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
  zwc::qt::name_application();

  Handover handover;
  if (const auto ended = handover.claim(argc, argv, startup_id)) return *ended;
  // One widget per user: the storage is the user's, whatever the display.
  zwc::qt::StorageLock storage_lock;
  const bool storage_ours = zwc::qt::wait_for_storage(storage_lock);
  if (!storage_ours) {
    if (const auto elsewhere = zwc::qt::display_elsewhere(storage_lock)) {
      std::fprintf(stderr, "%s already runs for this user on display %s\n", ZWC_PRODUCT_NAME,
                   elsewhere->toLocal8Bit().constData());
      return 0;
    }
  }

  Services services(application, argv[0]);
  zwc::App app(services.platform());
  read_catalogues_from_bundle(app);
  QuietUntilLoaded quiet_engine_start;

  // The web profile outlives the window and its page.
  QObject web_owner;
  zwc::qt::FramelessWindow window;
  const zwc::qt::FaceView face = zwc::qt::create_face_view(
      &window, &web_owner,
      storage_ours ? zwc::qt::FaceStorage::kOnDisk : zwc::qt::FaceStorage::kInMemory);
  if (!face.view) return stop(std::string(zwc::kBuildFailureMessage) + ": host scripts missing");
  quiet_engine_start.end_on_load(face.page);
  window.set_view(face.view);
  window.create_hidden();
  handover.reach(app, window.windowHandle());
  // A StatusNotifierItem takes its title and id from the application name.
  // The windows' X11 class, which desktop entries match, was fixed from the
  // old name when the first window was created.
  QApplication::setApplicationName(QStringLiteral(ZWC_PRODUCT_NAME));
  zwc::qt::QtWindow main_window(&window, face.channel);
  services.shell.set_main_window(&main_window);
  connect_core(app, face, window);

  const zwc::SetupOutcome setup = zwc::run_setup(app, tray_icon_png());
  if (!setup.ok()) return stop(setup.fatal_message());
  // A first launch's --import or --export waits for the page.
  zwc::on_team_requests(app, zwc::qt::this_launch(argc, argv, {}));
  // The web engine does not see the desktop's colour scheme, contrast or
  // animation switch; the portal's values go to the page instead.
  zwc::follow_desktop_look(app);
  zwc::qt::attach_page_hooks(face.page, &application);
  // The card follows a new zone of the user or an updated database at once.
  const zwc::qt::ZoneFilesWatch zone_watch(
      QString::fromUtf8(zwc::kLocalTimeLink),
      QString::fromStdString(zwc::zone_folder(services.environment.get_env("TZDIR")).string()),
      [&app] { app.follow_zone_changes(); });
  QTimer storage_retry;
  if (!storage_ours) {
    start_over_once_storage_is_free(app, face, storage_lock, handover, storage_retry, argv);
  }
  save_at_quit(application, app, handover, storage_lock);
  // Last, after the web engine started: it resets these signals when it does.
  zwc::qt::QuitSignals quit_signals;
  if (!quit_signals.install()) std::fprintf(stderr, "quit signals unavailable\n");
  return application.exec();
}
