// The application handle: the platform services, the diagnostic log and the
// shared state, reachable from every handler and command.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "core/debug_log.h"
#include "core/idle_memory.h"
#include "core/pulse.h"
#include "core/translations.h"
#include "core/zone_service.h"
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

namespace zwc {

inline constexpr const char* kMainWindowLabel = "main";
// Sent to the page just after every minute of the wall clock turns, and when
// the clock is set or the machine resumes; the payload is {}.
inline constexpr const char* kMinuteEvent = "minute";

// The services the host is assembled from, owned by the caller and alive
// for as long as the App.
struct Platform {
  Shell& shell;
  EventLoop& loop;
  const Environment& environment;
  LoginItems& login_items;
  UrlOpener& url_opener;
  Tray& tray;
  Hotkey& hotkey;
  CustomKeybindings& keybindings;
  MinuteClock& minute_clock;
  ResidentMemory& resident_memory;
  DesktopSettings& desktop_settings;
};

class App {
 public:
  // Registers the core's handlers with the hotkey and minute services.
  explicit App(Platform platform);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Platform& platform() { return platform_; }
  const DebugLog& log() const { return log_; }
  // The main window, or nullptr when the shell has none.
  Window* main_window() { return platform_.shell.find_window(kMainWindowLabel); }

  // Present once setup has read the preferences.
  AppState* state() { return state_.get(); }
  void set_state(std::unique_ptr<AppState> state) { state_ = std::move(state); }

  // The one restartable wait after window moves.
  Timer& move_timer() { return *move_timer_; }

  // The start-up show fallback (never cancelled once started).
  Timer& show_fallback() { return *show_fallback_; }

  // The short wait that gathers a burst of settings saves into one write.
  Timer& settings_timer() { return *settings_timer_; }

  // The live dot's pulse, drawn over the page.
  Pulse& pulse() { return *pulse_; }

  // The first show of the main window decides when the start's pages are
  // given back.
  IdleMemory& idle_memory() { return *idle_memory_; }

  // The zone rules the page computes its clocks from.
  ZoneService& zones() { return *zones_; }

  // Tells the page when the time zone database or the user's zone changed
  // (checked at every minute and when the watched files change).
  void follow_zone_changes();

  // The tray's texts follow the language the face has chosen.
  const Translations& translations() const { return translations_; }
  void set_translations(Translations t) { translations_ = std::move(t); }

  // Reads the compiled catalogue module of a language tag ("de", "pt-BR"),
  // the same table the face imports; none when there is no such table.
  using CatalogueReader = std::function<std::optional<std::string>(const std::string& tag)>;
  std::optional<std::string> read_catalogue(const std::string& tag) const {
    return catalogue_reader_ ? catalogue_reader_(tag) : std::nullopt;
  }
  void set_catalogue_reader(CatalogueReader reader) { catalogue_reader_ = std::move(reader); }

  // The hotkey's keys as last seen (core/hotkey_handlers.h), and whether the page
  // has asked for them, after which it hears each change.
  const std::string& hotkey_keys_seen() const { return hotkey_keys_seen_; }
  void set_hotkey_keys_seen(std::string keys) { hotkey_keys_seen_ = std::move(keys); }
  bool page_follows_hotkey_keys() const { return page_follows_hotkey_keys_; }
  void set_page_follows_hotkey_keys() { page_follows_hotkey_keys_ = true; }

 private:
  // The page redraws on this event instead of timers of its own.
  void on_minute();

  Platform platform_;
  DebugLog log_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Timer> move_timer_;
  std::unique_ptr<Timer> show_fallback_;
  std::unique_ptr<Timer> settings_timer_;
  std::unique_ptr<Pulse> pulse_;
  std::unique_ptr<IdleMemory> idle_memory_;
  std::unique_ptr<ZoneService> zones_;
  Translations translations_;
  CatalogueReader catalogue_reader_;
  std::string hotkey_keys_seen_;
  bool page_follows_hotkey_keys_ = false;
};

}  // namespace zwc
