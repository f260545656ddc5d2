/*
 * Sets the skip-taskbar, skip-pager and keep-above states of the widget's X window by two routes.
 * While the window is hidden, the state property is written directly, for the window manager to
 * read when the window is mapped. Once it is mapped, the window manager looks after that property,
 * so a change is requested by a message to the root. The caller picks the route by visibility;
 * outside X11 both do nothing.
 */
#include "qt/window/x11_window_state.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zwc::qt {

namespace {

// Action codes that the window manager expects in the first field of a state message.
constexpr uint32_t kNetWmStateRemove = 0;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

xcb_connection_t* x11_connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

// An unset or unreadable property gives an empty list, so the caller then starts from no states.
std::vector<xcb_atom_t> current_states(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t property) {
  const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  std::vector<xcb_atom_t> states;
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    states.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  // The atoms were copied out above, and free accepts a null reply.
  free(reply);
  return states;
}

// Leaves the list as it is when the state already matches, so repeated calls add no duplicates. An
// atom that could not be interned is skipped and not written as 0.
void set_state(std::vector<xcb_atom_t>& states, xcb_atom_t state, bool present) {
  if (state == XCB_ATOM_NONE) return;
  const auto it = std::find(states.begin(), states.end(), state);
  if (present && it == states.end()) states.push_back(state);
  if (!present && it != states.end()) states.erase(it);
}

// The geometry reply names the root of the window's own screen, which is right on a display with
// several screens too.
xcb_window_t root_of(xcb_connection_t* connection, xcb_window_t window) {
  const auto cookie = xcb_get_geometry(connection, window);
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, cookie, nullptr);
  if (!reply) return XCB_WINDOW_NONE;
  const xcb_window_t root = reply->root;
  free(reply);
  return root;
}

}  // namespace

void prepare_window_states(QWidget* window, bool on_top) {
  xcb_connection_t* connection = x11_connection();
  if (!connection) return;
  // winId() creates the native window if there is none yet.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t property = intern(connection, "_NET_WM_STATE");
  if (property == XCB_ATOM_NONE) return;

  // The write below replaces the whole property, so the present states are read first; otherwise
  // any state not named here would be lost.
  std::vector<xcb_atom_t> states = current_states(connection, id, property);
  set_state(states, intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"), true);
  set_state(states, intern(connection, "_NET_WM_STATE_SKIP_PAGER"), true);
  set_state(states, intern(connection, "_NET_WM_STATE_ABOVE"), on_top);
  // The count is in atoms, not bytes. An empty list is written too, which clears the property.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_flush(connection);
}

void request_keep_above(QWidget* window, bool on_top) {
  xcb_connection_t* connection = x11_connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t root = root_of(connection, id);
  if (root == XCB_WINDOW_NONE) return;

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = intern(connection, "_NET_WM_STATE");
  // Adds or removes explicitly instead of toggling, so a repeated request does no harm.
  message.data.data32[0] = on_top ? kNetWmStateAdd : kNetWmStateRemove;
  message.data.data32[1] = intern(connection, "_NET_WM_STATE_ABOVE");
  // Field 2, for a second state, stays 0 from the initialiser, so the message changes keep-above
  // alone.
  message.data.data32[3] = kSourceApplication;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  // Pushes the buffered message out now and does not wait for the window manager to act on it.
  xcb_flush(connection);
}

}  // namespace zwc::qt
