#include "core/app.h"

#include "core/commands.h"
#include "core/placement.h"
#include "core/shell_handlers.h"

namespace zwc {

App::App(Platform platform) : platform_(platform), log_(platform.environment) {
  // Only the wait that ends after the last move of a burst snaps: every
  // move restarts this one timer, so earlier waits never fire.
  move_timer_ = platform_.loop.create_timer([this] { snap_to_work_area(*this); });
  show_fallback_ = platform_.loop.create_timer([this] {
    if (Window* window = main_window()) window->show();
  });
  settings_timer_ = platform_.loop.create_timer([this] { write_settings(*this); });
  pulse_ = std::make_unique<PulseRing>([this] { return main_window(); });
  platform_.hotkey.set_handler([this](const HotkeyEvent& event) { on_hotkey(*this, event); });
}

}  // namespace zwc
