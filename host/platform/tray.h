// The notification-area icon and its context menu.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zwc {

// One menu entry: an enabled item without check mark or accelerator, or a
// separator (id and label empty).
struct MenuEntry {
  enum class Kind { kItem, kSeparator };
  Kind kind = Kind::kItem;
  std::string id;
  std::string label;
  bool operator==(const MenuEntry&) const = default;
};

enum class TrayEventKind { kClick, kDoubleClick, kEnter, kMove, kLeave };
enum class MouseButton { kLeft, kRight, kMiddle };
enum class ButtonState { kUp, kDown };

// A pointer event on the icon; button and state matter for clicks only.
struct TrayEvent {
  TrayEventKind kind = TrayEventKind::kClick;
  MouseButton button = MouseButton::kLeft;
  ButtonState state = ButtonState::kUp;
};

struct TrayIconOptions {
  std::string id;
  std::string tooltip;
  // Off: the left button never opens the menu; the right button does.
  bool menu_on_left_click = false;
  std::function<void(const TrayEvent&)> on_pointer;
  std::function<void(const std::string& item_id)> on_menu;
};

// The clock the tray shows in the desktop's panel: the whole text for a panel
// that draws a label beside the icon, and its parts for an icon that shows
// the time itself where the panel draws no label.
struct PanelTime {
  std::string label;    // "TYO 23:05", "Priya 9:05 AM"
  std::string guide;    // the widest label of the day, which keeps the width
  std::string hours;    // "23", "9"
  std::string minutes;  // "05"
  bool half = false;    // past the half hour
  bool operator==(const PanelTime&) const = default;
};

// Construction happens in three steps, in this order; each reports failure.
class Tray {
 public:
  virtual ~Tray() = default;
  // Builds the context menu from the entries, in order.
  virtual Status create_menu(const std::vector<MenuEntry>& entries) = 0;
  // The same entries with new labels (another language), in the menu as it
  // is shown, laid out right to left for a language written that way.
  virtual Status relabel_menu(const std::vector<MenuEntry>& entries, bool right_to_left) = 0;
  // Decodes the icon image (PNG bytes) and keeps it for create_icon.
  virtual Status decode_icon(const std::vector<uint8_t>& png) = 0;
  // Creates the icon with the menu and image made above.
  virtual Status create_icon(const TrayIconOptions& options) = 0;
  // Replaces the icon's tooltip text (lines separated by line feeds).
  virtual Status set_tooltip(const std::string& text) = 0;
  // Shows the clock in the panel, or none (the plain icon) for nullopt.
  virtual Status set_panel_time(const std::optional<PanelTime>& time) = 0;
  // Whether the desktop currently shows a notification area at all; without
  // one the icon waits invisibly until an area appears.
  virtual bool available() const = 0;
  // The panel's colour scheme, for an icon that shows the time: light text
  // on a dark panel, dark text on a light one.
  virtual void set_dark_panel(bool dark) = 0;
};

}  // namespace zwc
