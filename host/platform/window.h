// The widget's one top-level window as the core sees it. Every operation may
// fail; the core ignores most failures but logs some of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/pulse_frames.h"
#include "platform/result.h"

namespace zwc {

class Window {
 public:
  virtual ~Window() = default;

  // Geometry queries.
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  // The monitor the window is on; an empty optional when none is reported.
  virtual Result<std::optional<Monitor>> current_monitor() = 0;
  // Every monitor of the desktop, in the desktop's own order.
  virtual Result<std::vector<Monitor>> available_monitors() = 0;
  // The primary monitor; an empty optional when none is reported.
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;

  // Geometry changes.
  virtual Status set_outer_position(PhysicalPosition position) = 0;
  virtual Status set_size(LogicalSize size) = 0;
  // Where the card is drawn in the window: its top-left corner `margin`
  // logical pixels in from the window's, its size and its corner radius. A
  // window that cannot show transparency is cut to it; others ignore it.
  virtual Status set_card_outline(double /*margin*/, LogicalSize /*card*/, double /*radius*/) {
    return {};
  }

  // Visibility and stacking.
  virtual Status show() = 0;
  virtual Status hide() = 0;
  // Raises the window and gives it the focus.
  virtual Status set_focus() = 0;
  virtual Result<bool> is_visible() = 0;
  // Whether the shown window is the one the user sees in front: it has the
  // focus, or no other window covers any of it.
  virtual Result<bool> is_front_most() = 0;
  virtual Status set_always_on_top(bool on_top) = 0;

  // Called when the left button goes down on the card: once the pointer has
  // travelled the desktop's drag distance with the button held, the window
  // follows it (the window manager's move where there is one) until the
  // button is released. A click that never travels moves nothing.
  virtual Status start_dragging() = 0;

  // Runs the live dot's pulse over the page, or stops it and clears the
  // pulse (no cycle). The window keeps the cycle's time itself: a cycle that
  // differs from the running one at most in its centre goes on in step.
  virtual Status run_pulse(std::optional<PulseCycle> cycle) = 0;

  // The desktop's look ({"colorScheme", "contrast", "reducedMotion"}) for the
  // page, kept for a page that loads later.
  virtual Status set_desktop_look(const std::string& look_json) = 0;

  // Delivers a named event with a JSON payload (serialized text) to the page.
  virtual Status emit(const std::string& event, const std::string& payload_json) = 0;
};

// What happened to a window; the core acts on moves only.
enum class WindowEventKind {
  kMoved,
  kResized,
  kCloseRequested,
  kDestroyed,
  kFocusChanged,
  kScaleFactorChanged,
  kFileDrop,
  kThemeChanged,
};

}  // namespace zwc
