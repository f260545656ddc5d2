/*
 * Speaks the X11 side of startup notification with xcb requests on the connection Qt already has.
 * set_startup_id writes the launch identity onto the window as a property; finish_startup sends
 * the root window a request for the focus and then the message that ends the launch. Both do
 * nothing without an X11 connection, a window or an identity, so callers need not check first.
 */
#include "qt/instance/startup_identity.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace zwc::qt {

namespace {

xcb_connection_t* x11_connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, so each call costs a round trip. The 0 lets the server create a
// name it does not know yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr),
      &free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t root_of(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The launch's X server time, carried in the identity as "_TIME<n>".
xcb_timestamp_t launch_time(const std::string& id) {
  // The last match counts, since the text before the time may contain the same letters.
  // "app_TIME4711" gives 4711: the 5 skips "_TIME".
  const auto at = id.rfind("_TIME");
  if (at == std::string::npos) return XCB_CURRENT_TIME;
  return static_cast<xcb_timestamp_t>(std::strtoul(id.c_str() + at + 5, nullptr, 10));
}

// A value of the startup-notification protocol: quoted, with '"' and '\'
// escaped, so any identity survives.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// The protocol sends a message in 20-byte pieces, NUL included: the first as
// _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO.
void send_startup_message(xcb_connection_t* connection, xcb_window_t window,
                          const std::string& message) {
  const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
  const xcb_window_t root = root_of(connection);
  // The NUL counts, so a message of 45 characters has length 46 and goes out as 20, 20 and 6
  // bytes. The zeroed event pads the last piece.
  const size_t length = message.size() + 1;
  for (size_t sent = 0; sent < length; sent += 20) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    event.type = sent == 0 ? begin : more;
    std::memcpy(event.data.data8, message.c_str() + sent, std::min<size_t>(20, length - sent));
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
  }
}

void request_focus(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom(connection, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 1;  // from an application
  event.data.data32[1] = time;
  xcb_send_event(connection, 0, root_of(connection),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
}

}  // namespace

void set_startup_id(QWindow* window, const std::string& id) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window || id.empty()) return;
  // winId() creates the native window if there is none yet, so the property can be set before the
  // window is shown.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      atom(connection, "_NET_STARTUP_ID"), atom(connection, "UTF8_STRING"), 8,
                      static_cast<uint32_t>(id.size()), id.data());
  xcb_flush(connection);
}

void finish_startup(QWindow* window, const std::string& id) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window || id.empty()) return;
  const auto wid = static_cast<xcb_window_t>(window->winId());
  request_focus(connection, wid, launch_time(id));
  send_startup_message(connection, wid, "remove: ID=" + quoted(id));
  // xcb buffers requests; without the flush both messages could wait until something else is sent.
  xcb_flush(connection);
}

}  // namespace zwc::qt
