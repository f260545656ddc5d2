/*
 * Claims a system-wide shortcut by grabbing key and modifier combinations on each X root window,
 * then turns the matching X key events into calls to the handler. The constructor joins Qt's
 * native event filter when there is an X11 connection; without one, registration returns an error.
 * register_shortcut() fills grabs_ and modifiers_, against which on_key() checks the events. held_
 * and last_release_ carry state from one event to the next, to tell a new press from auto-repeat.
 */
#include "qt/hotkey.h"

#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace zwc::qt {

namespace {

constexpr xcb_keysym_t kKeysymW = 0x0077;  // XK_w
// The W key's position on an evdev keyboard, when the layout has no "w".
constexpr xcb_keycode_t kKeycodeW = 25;
// NumLock (conventionally Mod2) and CapsLock must not stop the shortcut.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                      XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

uint16_t x11_modifiers(uint32_t modifiers) {
  uint16_t mask = 0;
  if (modifiers & kModControl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kModAlt) mask |= XCB_MOD_MASK_1;
  if (modifiers & kModShift) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & kModSuper) mask |= XCB_MOD_MASK_4;
  return mask;
}

// Several keys may produce "w", so the result is a list; the fallback code keeps it from ever
// being empty.
std::vector<xcb_keycode_t> keycodes_for(xcb_connection_t* connection, PhysicalKey) {
  std::vector<xcb_keycode_t> codes;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  if (symbols) {
    std::unique_ptr<xcb_keycode_t, decltype(&free)> found(
        xcb_key_symbols_get_keycode(symbols, kKeysymW), &free);
    for (const xcb_keycode_t* code = found.get(); code && *code != XCB_NO_SYMBOL; ++code) {
      codes.push_back(*code);
    }
    xcb_key_symbols_free(symbols);
  }
  if (codes.empty()) codes.push_back(kKeycodeW);
  return codes;
}

std::vector<xcb_window_t> root_windows(xcb_connection_t* connection) {
  std::vector<xcb_window_t> roots;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
       xcb_screen_next(&it)) {
    roots.push_back(it.data->root);
  }
  return roots;
}

}  // namespace

X11Hotkey::X11Hotkey() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  connection_ = x11 ? x11->connection() : nullptr;
  if (connection_) QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hotkey::~X11Hotkey() {
  release_grabs();
  if (connection_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

void X11Hotkey::set_handler(std::function<void(const HotkeyEvent&)> handler) {
  handler_ = std::move(handler);
}

Status X11Hotkey::register_shortcut(const Shortcut& shortcut) {
  if (!connection_) return Error{"global shortcuts need an X11 display"};
  const uint16_t modifiers = x11_modifiers(shortcut.modifiers);
  std::vector<Grab> wanted;
  for (xcb_window_t root : root_windows(connection_)) {
    for (xcb_keycode_t code : keycodes_for(connection_, shortcut.key)) {
      // X matches a grab's modifiers exactly, so each lock state needs its own: one screen and one
      // keycode make four grabs.
      for (uint16_t lock : kLockVariants)
        wanted.push_back({root, code, uint16_t(modifiers | lock)});
    }
  }
  // Every grab is checked, so a combination another client holds gives one
  // quiet failure here instead of X errors on the terminal.
  bool refused = false;
  for (const Grab& grab : wanted) {
    const auto cookie =
        xcb_grab_key_checked(connection_, 1, grab.root, grab.modifiers, grab.keycode,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
      free(error);
      refused = true;
    } else {
      grabs_.push_back(grab);
    }
  }
  // It is all or nothing: one refusal gives back the grabs that succeeded, so the shortcut never
  // works only in some lock states.
  if (refused) {
    release_grabs();
    return Error{"another program holds the shortcut"};
  }
  shortcut_ = shortcut;
  modifiers_ = modifiers;
  return {};
}

void X11Hotkey::release_grabs() {
  if (!connection_) return;
  for (const Grab& grab : grabs_) {
    xcb_ungrab_key(connection_, grab.keycode, grab.root, grab.modifiers);
  }
  // xcb buffers requests; without the flush the ungrabs could wait here while other programs still
  // find the keys taken.
  if (!grabs_.empty()) xcb_flush(connection_);
  grabs_.clear();
}

bool X11Hotkey::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (grabs_.empty() || type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client; masking it off leaves the plain event type.
  const uint8_t kind = event->response_type & 0x7f;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  return on_key(kind == XCB_KEY_PRESS, key->detail, key->state, key->time);
}

bool X11Hotkey::on_key(bool pressed, xcb_keycode_t keycode, uint16_t state, xcb_timestamp_t time) {
  bool grabbed_key = false;
  for (const Grab& grab : grabs_) grabbed_key = grabbed_key || grab.keycode == keycode;
  if (!grabbed_key) return false;
  if (pressed) {
    constexpr uint16_t kRelevant =
        XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
    // Lock bits are dropped before comparing: Ctrl+Alt with NumLock gives state 0x1C, which masks
    // to 0x0C, the same as without it.
    if ((state & kRelevant) != modifiers_) return false;  // plain typing in our own window
    // X auto-repeat sends a release and a press with the same timestamp, so a press at the last
    // release's time is a repeat and is not delivered.
    const bool repeat = held_ || time == last_release_;
    held_ = true;
    if (!repeat) deliver(KeyState::kPressed);
    return true;
  }
  // Modifiers are not checked here, because the user may let go of Ctrl or Alt before the key
  // itself; having seen the press is enough.
  if (!held_) return false;
  held_ = false;
  last_release_ = time;
  deliver(KeyState::kReleased);
  return true;
}

void X11Hotkey::deliver(KeyState state) {
  if (handler_) handler_({shortcut_, state});
}

}  // namespace zwc::qt
