#include "qt/hotkey/x11_hotkey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "freedesktop/shortcut_keys.h"
#include "qt/hotkey/xkb_keys.h"

namespace zwc::qt {

namespace {

// The W key's place on a US keyboard in XKB's names, and its keycode under
// the usual evdev key codes for a server without XKB.
constexpr const char* kKeyNameW = "AD02";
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

// The key by its position, whatever the layout makes it type: on AZERTY the
// W position types Z and must stay the shortcut, the key labelled W must not.
std::vector<xcb_keycode_t> keycodes_for(xcb_connection_t* connection, PhysicalKey) {
  std::vector<xcb_keycode_t> codes = keycodes_for_key_name(connection, kKeyNameW);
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
  // A new layout or keyboard can move the position to another keycode; the
  // grab follows once the burst of notifications is over.
  regrab_timer_.setSingleShot(true);
  regrab_timer_.setInterval(0);
  QObject::connect(&regrab_timer_, &QTimer::timeout, [this] { grab(); });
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

std::string X11Hotkey::keys() const {
  return shortcut_keys(registered_ ? shortcut_ : kWidgetShortcut);
}

Status X11Hotkey::register_shortcut(const Shortcut& shortcut) {
  if (!connection_) return Error{"global shortcuts need an X11 display"};
  shortcut_ = shortcut;
  modifiers_ = x11_modifiers(shortcut.modifiers);
  registered_ = grab();
  if (!registered_) return Error{"another program holds the shortcut"};
  return {};
}

void X11Hotkey::unregister_shortcut() {
  registered_ = false;
  regrab_timer_.stop();
  release_grabs();
  held_ = false;
}

bool X11Hotkey::grab() {
  release_grabs();
  // A release while the grab was away never arrived; start afresh.
  held_ = false;
  std::vector<Grab> wanted;
  for (xcb_window_t root : root_windows(connection_)) {
    for (xcb_keycode_t code : keycodes_for(connection_, shortcut_.key)) {
      for (uint16_t lock : kLockVariants)
        wanted.push_back({root, code, uint16_t(modifiers_ | lock)});
    }
  }
  // Every grab is checked, so a combination another client holds gives one
  // quiet failure here instead of X errors on the terminal.
  bool refused = false;
  for (const Grab& request : wanted) {
    const auto cookie =
        xcb_grab_key_checked(connection_, 1, request.root, request.modifiers, request.keycode,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
      free(error);
      refused = true;
    } else {
      grabs_.push_back(request);
    }
  }
  if (refused) release_grabs();
  return !refused;
}

void X11Hotkey::release_grabs() {
  if (!connection_) return;
  for (const Grab& grab : grabs_) {
    xcb_ungrab_key(connection_, grab.keycode, grab.root, grab.modifiers);
  }
  if (!grabs_.empty()) xcb_flush(connection_);
  grabs_.clear();
}

bool X11Hotkey::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (!registered_ || type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if (is_keymap_change(connection_, event)) {
    regrab_timer_.start();
    return false;  // Qt needs it too
  }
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
    if ((state & kRelevant) != modifiers_) return false;  // plain typing in our own window
    const bool repeat = held_ || time == last_release_;
    held_ = true;
    if (!repeat) deliver(KeyState::kPressed);
    return true;
  }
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
