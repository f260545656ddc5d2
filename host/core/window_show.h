// The one way the widget's window comes up, and the toggle that the tray,
// the hotkey and a second launch share.
#pragma once

#include "core/app.h"

namespace zwc {

// Who gives the focus to a window that comes up.
enum class ShowFocus {
  // The widget takes it: the user asked for the widget from outside it (the
  // tray, the hotkey, a second launch).
  kTake,
  // The window manager decides, by the launch's startup identity: the
  // start's first show must not take the focus from a window the user has
  // worked in since the launch.
  kAsLaunched,
};

// Shows the widget, visible or not; every show goes through here.
void show_window(App& app, ShowFocus focus = ShowFocus::kTake);

// [ready] The page has drawn its first card: the window shows, as launched,
// and the team files of the launch reach the page. The start-up fallback
// does the same for a page that never says it is ready.
void show_ready_page(App& app);

// Hides the widget the user sees in front, raises and focuses one that is
// shown but covered and unfocused, shows and focuses a hidden one (a failed
// visibility query counts as hidden, a failed front query as in front).
void toggle_window(App& app);

}  // namespace zwc
