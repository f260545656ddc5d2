// System-wide keyboard shortcut, reported on press and release.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/result.h"

namespace zwc {

enum Modifier : uint32_t {
  kModControl = 1u << 0,
  kModAlt = 1u << 1,
  kModShift = 1u << 2,
  kModSuper = 1u << 3,
};

// A key by its position on the keyboard, not by the character it types.
enum class PhysicalKey : uint32_t { kW };

struct Shortcut {
  uint32_t modifiers = 0;
  PhysicalKey key = PhysicalKey::kW;
  bool operator==(const Shortcut&) const = default;
};

// The widget's default keys, Control+Alt+Shift+W by key position: what it
// registers with every service, and what GNOME's entry binds.
inline constexpr Shortcut kWidgetShortcut{kModControl | kModAlt | kModShift, PhysicalKey::kW};

enum class KeyState { kPressed, kReleased };

struct HotkeyEvent {
  Shortcut shortcut;
  KeyState state = KeyState::kPressed;
};

// A line about the hotkey's state for the user's log; a warning is a
// problem the user may want to act on (a key held elsewhere, no answer).
using HotkeyNote = std::function<void(bool warning, const std::string& text)>;

class Hotkey {
 public:
  virtual ~Hotkey() = default;
  // The one handler for presses and releases of every registered shortcut.
  virtual void set_handler(std::function<void(const HotkeyEvent&)> handler) = 0;
  // Registers the shortcut without auto-repeat; fails when another program
  // already holds it.
  virtual Status register_shortcut(const Shortcut& shortcut) = 0;
  // Whether the registered shortcut reaches the widget whatever window has
  // the focus (a grab that fires only in the widget's own windows does not).
  virtual bool reaches_everywhere() const { return true; }
  // What the shortcut does, in the user's language, where the desktop lists
  // it (KDE's System Settings); a new name replaces the listed one.
  virtual void set_action_name(const std::string& name) { (void)name; }
  // The keys the desktop binds to the shortcut now, as the user reads them
  // ("Ctrl+Alt+Shift+W"): the ones a user chose in the desktop's settings,
  // empty when the desktop reports none bound.
  virtual std::string keys() const = 0;
  // Hears every change of keys().
  virtual void set_keys_handler(std::function<void()> handler) = 0;
};

}  // namespace zwc
