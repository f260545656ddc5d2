// A scriptable platform for the core's tests: time only moves when the test
// advances it, monitors and window state are whatever the test sets, and
// every request the core makes is recorded.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/desktop_settings.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/hotkey.h"
#include "platform/keybindings.h"
#include "platform/login_items.h"
#include "platform/minute_clock.h"
#include "platform/resident_memory.h"
#include "platform/shell.h"
#include "platform/tray.h"
#include "platform/url_opener.h"
#include "platform/window.h"

namespace zwc {

// Readable values in test failure messages.
void PrintTo(const PhysicalPosition& p, std::ostream* out);
void PrintTo(const Prefs& p, std::ostream* out);

}  // namespace zwc

namespace zwc::testing {

Monitor make_monitor(double scale, PhysicalRect work, std::optional<std::string> name = "DP-1");

class FakeEventLoop : public EventLoop {
 public:
  std::unique_ptr<Timer> create_timer(std::function<void()> on_timeout) override;
  bool post(std::function<void()> task) override;
  std::chrono::steady_clock::time_point now() const override { return now_; }

  // Moves time forward, firing due timers in time order, then posted tasks.
  void advance(std::chrono::milliseconds delta);
  void run_posted();
  int timers_fired() const { return fired_; }

  struct TimerState {
    std::function<void()> callback;
    std::optional<std::chrono::steady_clock::time_point> due;
  };

 private:
  std::chrono::steady_clock::time_point now_{};
  std::vector<std::shared_ptr<TimerState>> timers_;
  std::vector<std::function<void()>> posted_;
  int fired_ = 0;
};

class FakeWindow : public Window {
 public:
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> outer_size() override;
  Result<std::optional<Monitor>> current_monitor() override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Status set_outer_position(PhysicalPosition position) override;
  Status set_size(LogicalSize size) override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Result<bool> is_visible() override;
  Result<bool> is_front_most() override;
  Status set_always_on_top(bool on_top) override;
  Status start_dragging() override;
  Status emit(const std::string& event, const std::string& payload_json) override;
  Status set_desktop_look(const std::string& look_json) override;
  Status run_pulse(std::optional<PulseCycle> cycle) override;

  // State the test sets or reads.
  PhysicalPosition position;
  PhysicalSize size{384, 612};
  std::optional<LogicalSize> logical_size;
  bool visible = false;
  bool focused = false;
  bool front_most = true;  // while visible: focused or not covered
  bool on_top = false;
  std::vector<Monitor> monitors;
  std::optional<size_t> current;  // index into monitors
  std::optional<size_t> primary;  // index into monitors

  // Names of operations that fail: "position", "size", "current", "monitors",
  // "primary", "move", "resize", "show", "hide", "focus", "visible", "front",
  // "on_top", "drag", "emit", "pulse".
  std::vector<std::string> failing;
  // Every request in order, e.g. "show", "move 10,20", "emit ui:open \"add\"".
  std::vector<std::string> calls;

 private:
  bool fails(const std::string& op) const;
  Status record(const std::string& call, const std::string& op);
};

class FakeShell : public Shell {
 public:
  Window* find_window(const std::string& label) override;
  void request_exit(int code) override { exit_codes.push_back(code); }

  FakeWindow* window = nullptr;  // nullptr: no main window
  std::vector<int> exit_codes;
};

class FakeEnvironment : public Environment {
 public:
  std::optional<std::string> get_env(const std::string& name) const override;
  std::optional<std::filesystem::path> temp_dir() const override { return temp; }
  std::optional<std::filesystem::path> config_dir() const override { return config; }
  std::optional<std::filesystem::path> executable_path() const override { return executable; }

  std::map<std::string, std::string> vars;
  std::optional<std::filesystem::path> temp;
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> executable;
};

class FakeLoginItems : public LoginItems {
 public:
  Result<bool> is_enabled() override;
  Status enable() override;
  Status disable() override;

  bool enabled = false;
  bool query_fails = false;
  bool change_fails = false;
  std::vector<std::string> calls;
};

class FakeUrlOpener : public UrlOpener {
 public:
  Status open_url(const std::string& url) override;
  Status open_file(const std::filesystem::path& file, const std::string& save_title) override;
  std::vector<std::string> opened;
  std::vector<std::filesystem::path> files;
  std::string save_title;
  bool fails = false;
};

class FakeTray : public Tray {
 public:
  Status create_menu(const std::vector<MenuEntry>& entries) override;
  Status relabel_menu(const std::vector<MenuEntry>& entries, bool right_to_left) override;
  Status decode_icon(const std::vector<uint8_t>& png) override;
  Status create_icon(const TrayIconOptions& options) override;
  Status set_tooltip(const std::string& text) override;
  Status set_panel_time(const std::optional<PanelTime>& time) override;
  bool available() const override { return area_available; }
  void set_dark_panel(bool dark) override { dark_panel = dark; }

  std::optional<std::vector<MenuEntry>> menu;
  std::optional<std::vector<uint8_t>> image;
  std::optional<TrayIconOptions> icon;
  std::vector<std::string> tooltips;                  // every set_tooltip, in order
  std::vector<std::optional<PanelTime>> panel_times;  // every set_panel_time, in order
  bool right_to_left = false;
  std::string failing_step;  // "menu", "decode" or "icon"
  bool area_available = true;
  std::optional<bool> dark_panel;
};

class FakeHotkey : public Hotkey {
 public:
  void set_handler(std::function<void(const HotkeyEvent&)> h) override { handler = std::move(h); }
  Status register_shortcut(const Shortcut& shortcut) override;
  void send(KeyState state);

  std::function<void(const HotkeyEvent&)> handler;
  bool reaches_everywhere() const override { return everywhere; }
  void set_action_name(const std::string& name) override { action_name = name; }
  std::string keys() const override { return bound; }
  void set_keys_handler(std::function<void()> h) override { keys_handler = std::move(h); }
  // The desktop binds other keys, and says so.
  void rebind(std::string keys);

  std::vector<Shortcut> registered;
  bool fails = false;
  bool everywhere = true;
  std::string action_name;
  std::string bound = "Ctrl+Alt+Shift+W";
  std::function<void()> keys_handler;
};

// GNOME's custom shortcuts in memory: the list, and the entries by path.
class FakeKeybindings : public CustomKeybindings {
 public:
  Result<std::vector<std::string>> paths() const override;
  Result<CustomKeybinding> entry(const std::string& path) const override;
  Status write_entry(const std::string& path, const CustomKeybinding& entry) override;
  Status clear_entry(const std::string& path) override;
  Status set_paths(const std::vector<std::string>& paths) override;

  std::vector<std::string> list;
  std::map<std::string, CustomKeybinding> entries;
  std::string missing;  // when set, every call fails with this message
};

// The wall clock's minute turns when the test says so.
class FakeMinuteClock : public MinuteClock {
 public:
  void set_handler(std::function<void()> h) override { handler = std::move(h); }
  void fire() {
    if (handler) handler();
  }

  std::function<void()> handler;
};

// Counts the releases the core asks for.
class FakeResidentMemory : public ResidentMemory {
 public:
  std::size_t release() override {
    ++releases;
    return std::size_t{96} << 20;
  }
  std::size_t release_engine() override {
    ++engine_releases;
    return std::size_t{150} << 20;
  }

  int releases = 0;
  int engine_releases = 0;
};

// The desktop's settings as the test reports them.
class FakeDesktopSettings : public DesktopSettings {
 public:
  void start(std::vector<DesktopSettingKey> keys, DesktopSettingHandler h) override {
    asked = std::move(keys);
    handler = std::move(h);
  }
  std::vector<DesktopSettingKey> asked;
  DesktopSettingHandler handler;
};

// Every fake, wired into one App whose main window exists.
struct FakeHost {
  FakeHost();

  FakeEventLoop loop;
  FakeWindow window;
  FakeShell shell;
  FakeEnvironment environment;
  FakeLoginItems login_items;
  FakeUrlOpener url_opener;
  FakeTray tray;
  FakeHotkey hotkey;
  FakeKeybindings keybindings;
  FakeMinuteClock minute_clock;
  FakeResidentMemory resident_memory;
  FakeDesktopSettings desktop_settings;
  std::unique_ptr<App> app;

  // Gives the App its state as setup would, with the file in this folder.
  AppState& give_state(const std::filesystem::path& folder, Prefs prefs = {});
};

// A fresh empty folder under the system's temporary folder, removed with
// the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// A FakeHost with the diagnostic log switched on, written to a temporary
// folder that log_text() reads back.
struct LoggedHost : FakeHost {
  LoggedHost();
  std::string log_text() const;
  TempFolder logs;
};

}  // namespace zwc::testing
