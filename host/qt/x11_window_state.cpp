/*
 * Adds the skip-taskbar and skip-pager states to a window's `_NET_WM_STATE` property over the X
 * connection Qt already holds. The property is read, extended and written back as a whole, so
 * states already in it stay. The atom lookups and the read wait for the server's reply; the write
 * is just flushed and its outcome is not checked.
 */
#include "qt/x11_window_state.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <vector>

namespace zwc::qt {

namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  // The 0 lets the server create an unknown atom, so XCB_ATOM_NONE below means the request failed.
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

std::vector<xcb_atom_t> current_states(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t property) {
  const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  std::vector<xcb_atom_t> states;
  // An unset property comes back with format 0 and gives an empty list.
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 8 bytes hold two atoms.
    states.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  free(reply);
  return states;
}

}  // namespace

void keep_out_of_taskbar(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  // winId() creates the native window if there is none yet, so the property can be set before the
  // first show.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t property = intern(connection, "_NET_WM_STATE");
  if (property == XCB_ATOM_NONE) return;

  // Qt merges its own states into whatever the property holds when it maps
  // the window, so these two survive the next show.
  std::vector<xcb_atom_t> states = current_states(connection, id, property);
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t state = intern(connection, name);
    if (state == XCB_ATOM_NONE) continue;
    // Skipping a state already listed keeps repeated calls from adding duplicates.
    if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_flush(connection);
}

}  // namespace zwc::qt
