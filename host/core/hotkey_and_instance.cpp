/*
 * Both events end in toggle_window, with false for a key press and true for a second launch.
 */
#include "core/hotkey_and_instance.h"

#include "core/toggle.h"

namespace zwc {

void on_hotkey(App& app, const HotkeyEvent& event) {
  if (event.state == KeyState::kPressed) toggle_window(app, false);
}

void on_second_instance(App& app, const SecondLaunch&) { toggle_window(app, true); }

}  // namespace zwc
