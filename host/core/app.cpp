#include "core/app.h"

#include "core/commands.h"
#include "core/hotkey_handlers.h"
#include "core/placement.h"
#include "core/settings_store.h"
#include "core/window_show.h"

namespace zwc {

App::App(Platform platform) : platform_(platform), log_(platform.environment) {
  // Only the wait that ends after the last move of a burst snaps: every
  // move restarts this one timer, so earlier waits never fire.
  move_timer_ = platform_.loop.create_timer([this] { snap_to_work_area(*this); });
  idle_memory_ = std::make_unique<IdleMemory>(platform_.loop, platform_.resident_memory, log_);
  // Shows the card as the page's "ready" would.
  show_fallback_ = platform_.loop.create_timer([this] { show_ready_page(*this); });
  settings_timer_ = platform_.loop.create_timer([this] { write_settings(*this); });
  zones_ = std::make_unique<ZoneService>(ZoneService::from_environment(platform_.environment));
  pulse_ = std::make_unique<Pulse>([this] { return main_window(); });
  platform_.hotkey.set_handler([this](const HotkeyEvent& event) { on_hotkey(*this, event); });
  platform_.hotkey.set_keys_handler([this] { follow_hotkey_keys(*this); });
  platform_.minute_clock.set_handler([this] { on_minute(); });
}

void App::follow_zone_changes() {
  if (!zones_->changed()) return;
  log_.write("zones: the time zone database or the user's zone changed");
  if (Window* window = main_window()) {
    const Status sent = window->emit(kZonesEvent, "{}");
    if (!sent) log_.write("zones: " + sent.error());
  }
}

void App::on_minute() {
  // A database updated under the running widget (a tzdata upgrade) is
  // followed within the minute.
  follow_zone_changes();
  Window* window = main_window();
  if (!window) return;
  const Result<bool> visible = window->is_visible();
  idle_memory_->on_minute(visible.ok() && visible.value());
  // A page that is not listening yet (still loading) redraws when its
  // settings arrive anyway; a lost event is followed by the next one.
  const Status sent = window->emit(kMinuteEvent, "{}");
  if (!sent) log_.write("minute: " + sent.error());
}

}  // namespace zwc
