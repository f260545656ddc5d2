// The system-wide shortcut on X11: a passive key grab on every root window,
// seen through Qt's native event filter.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <vector>

#include "platform/hotkey.h"

namespace zwc::qt {

class X11Hotkey : public Hotkey, public QAbstractNativeEventFilter {
 public:
  X11Hotkey();
  ~X11Hotkey() override;

  void set_handler(std::function<void(const HotkeyEvent&)> handler) override;
  Status register_shortcut(const Shortcut& shortcut) override;
  // Lets the key go again, for when another service takes the shortcut over.
  void unregister_shortcut();
  // An X grab holds the keys it was given; nobody rebinds them.
  std::string keys() const override;
  void set_keys_handler(std::function<void()>) override {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  struct Grab {
    xcb_window_t root;
    xcb_keycode_t keycode;
    uint16_t modifiers;
  };

  // Grabs the shortcut's key where the keymap has it now; false when
  // another client holds it (nothing is grabbed then).
  bool grab();
  void release_grabs();
  // True when the key event belongs to the shortcut (it is then consumed).
  bool on_key(bool pressed, xcb_keycode_t keycode, uint16_t state, xcb_timestamp_t time);
  void deliver(KeyState state);

  xcb_connection_t* connection_ = nullptr;
  std::function<void(const HotkeyEvent&)> handler_;
  std::vector<Grab> grabs_;
  Shortcut shortcut_;
  uint16_t modifiers_ = 0;
  // Set once the shortcut was registered; a refused grab after a keymap
  // change leaves it set, so the next change tries again.
  bool registered_ = false;
  QTimer regrab_timer_;
  // Auto-repeat: a held key repeats its press (with detectable auto-repeat)
  // or a release and a press with the same time stamp (without it).
  bool held_ = false;
  xcb_timestamp_t last_release_ = 0;
};

}  // namespace zwc::qt
