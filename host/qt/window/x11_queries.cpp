/*
 * Asks the X server about the pointer, the focus and the window stack over Qt's own connection,
 * and asks the window manager to activate a window. The covering test takes a list of windows from
 * bottom to top, skips up to the widget's own entry and checks the visible ones after it for
 * overlap. Each query waits for its reply, and another program's window can vanish between two of
 * them, so a missing reply is an ordinary result that drops the window or falls back to Qt.
 * Whether a window manager runs is asked anew each time, since it can start or stop meanwhile.
 */
#include "qt/window/x11_queries.h"

#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zwc::qt {

namespace {

// xcb hands out replies from malloc, to be released with free and not delete. A null reply is held
// without harm.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&free)>;

template <typename Reply>
Owned<Reply> owned(Reply* reply) {
  return Owned<Reply>(reply, &free);
}

// The source value by which a request counts as a direct action of the user.
constexpr uint32_t kSourcePager = 2;

// Null before the application object exists or on another platform than X11; callers take that as
// the sign to use Qt's record.
xcb_connection_t* x11_connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The 0 has the server create an atom it does not know yet, so XCB_ATOM_NONE comes back when the
// request itself fails.
xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  auto reply = owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t root_of(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A WINDOW-list property of the root, or nothing when it is not set.
std::optional<std::vector<xcb_window_t>> root_windows(xcb_connection_t* connection,
                                                      const char* name) {
  const xcb_atom_t property = intern(connection, name);
  if (property == XCB_ATOM_NONE) return std::nullopt;
  // The length is counted in 32-bit units, so at most 65536 windows are read.
  auto reply = owned(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root_of(connection), property, XCB_ATOM_WINDOW, 0, 65536),
      nullptr));
  // An unset property still gets a reply, with type and format zero, and is sorted out here. A
  // property that is set but empty passes and yields an empty list, which callers test for
  // separately.
  if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return std::nullopt;
  const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  return std::vector<xcb_window_t>(
      data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_window_t));
}

// A window manager names its check window on the root while it runs.
bool window_manager_runs(xcb_connection_t* connection) {
  const auto check = root_windows(connection, "_NET_SUPPORTING_WM_CHECK");
  return check && !check->empty();
}

// Device pixels from the root's top-left corner; x + width and y + height lie just outside the
// box.
struct Box {
  int32_t x, y, width, height;
};

// The window's rectangle on the root, or nothing for a window that is gone.
std::optional<Box> box_on_root(xcb_connection_t* connection, xcb_window_t window) {
  auto geometry =
      owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry) return std::nullopt;
  // The geometry's own x and y are relative to the parent, which may be a window manager's frame,
  // so the window's corner is translated to the root instead.
  auto at = owned(xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
  if (!at) return std::nullopt;
  return Box{at->dst_x, at->dst_y, geometry->width, geometry->height};
}

// The window with the frame its window manager drew around it, for a
// managed window (_NET_FRAME_EXTENTS: left, right, top, bottom).
Box with_frame(xcb_connection_t* connection, xcb_window_t window, Box box) {
  const xcb_atom_t property = intern(connection, "_NET_FRAME_EXTENTS");
  if (property == XCB_ATOM_NONE) return box;
  auto reply = owned(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  // Four 32-bit extents make 16 bytes; with anything else the window counts as unframed.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return box;
  }
  const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // Extents of 4, 4, 30, 4 turn a box at 100,100 of 800x600 into one at 96,70 of 808x634.
  return {box.x - static_cast<int32_t>(e[0]), box.y - static_cast<int32_t>(e[2]),
          box.width + static_cast<int32_t>(e[0] + e[1]),
          box.height + static_cast<int32_t>(e[2] + e[3])};
}

// Strict comparisons: boxes that merely share an edge, such as x 0 to 100 beside x 100 to 200, do
// not overlap.
bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A window that shows on the screen and that a user can click: mapped with
// all its ancestors, drawn, and not a menu or tooltip of some program.
bool shows(xcb_connection_t* connection, xcb_window_t window) {
  auto attributes = owned(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
         attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !attributes->override_redirect;
}

// The root's child that holds the window: the window manager's frame
// around it, or the window itself.
xcb_window_t top_level_of(xcb_connection_t* connection, xcb_window_t window) {
  // Climbs one parent per round trip. A window that vanishes on the way ends the climb with none.
  for (;;) {
    auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) return XCB_WINDOW_NONE;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
}

// The windows to compare with, bottom to top, and the one among them that
// stands for the widget.
struct Stack {
  std::vector<xcb_window_t> windows;
  xcb_window_t own = XCB_WINDOW_NONE;
};

// The list and `own` must come from the same source: the window manager lists client windows, so
// the widget's own id fits, while the root's children may be frames, so the widget's top-level
// ancestor is needed.
Stack stack_of(xcb_connection_t* connection, xcb_window_t window) {
  if (window_manager_runs(connection)) {
    if (auto managed = root_windows(connection, "_NET_CLIENT_LIST_STACKING")) {
      return {std::move(*managed), window};
    }
  }
  Stack stack;
  stack.own = top_level_of(connection, window);
  auto tree = owned(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, root_of(connection)), nullptr));
  if (!tree) return stack;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  stack.windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
  return stack;
}

}  // namespace

bool left_button_held() {
  xcb_connection_t* connection = x11_connection();
  if (!connection) return QGuiApplication::mouseButtons() & Qt::LeftButton;
  auto pointer = owned(xcb_query_pointer_reply(
      connection, xcb_query_pointer(connection, root_of(connection)), nullptr));
  if (!pointer) return QGuiApplication::mouseButtons() & Qt::LeftButton;
  // The mask also carries modifier keys and other buttons, so the one bit is picked out.
  return pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1;
}

bool has_focus(const QWidget& widget) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window_manager_runs(connection)) return widget.isActiveWindow();
  const auto active = root_windows(connection, "_NET_ACTIVE_WINDOW");
  if (!active || active->empty()) return widget.isActiveWindow();
  return active->front() == static_cast<xcb_window_t>(widget.winId());
}

bool covered_by_other_window(const QWidget& widget, int inset) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !widget.isVisible()) return false;
  const xcb_window_t id = static_cast<xcb_window_t>(widget.winId());
  const Stack stack = stack_of(connection, id);
  auto own_box = box_on_root(connection, id);
  if (!own_box) return false;
  // Shrinks all four sides: with an inset of 12, 384x600 becomes 360x576. The floor of 1 keeps a
  // box to test when the inset exceeds half the window.
  own_box->x += inset;
  own_box->y += inset;
  own_box->width = std::max(1, own_box->width - 2 * inset);
  own_box->height = std::max(1, own_box->height - 2 * inset);
  bool above = false;
  for (xcb_window_t window : stack.windows) {
    if (window == stack.own) {
      above = true;
      continue;
    }
    // The position is tested first, which saves a round trip for each window below the widget.
    if (!above || !shows(connection, window)) continue;
    const auto box = box_on_root(connection, window);
    if (box && overlap(with_frame(connection, window, *box), *own_box)) return true;
  }
  return false;
}

void bring_forward(QWidget& widget) {
  xcb_connection_t* connection = x11_connection();
  // Without a window manager nobody would act on the message sent below.
  if (!connection || !window_manager_runs(connection)) {
    widget.raise();
    widget.activateWindow();
    return;
  }
  // The server's time now: a request as of the user's last input elsewhere
  // would count as older than that input.
  auto* native = QGuiApplication::platformNativeInterface();
  // The time comes back packed in a pointer. A null one becomes 0, which X reads as the current
  // time.
  const auto time = static_cast<xcb_timestamp_t>(reinterpret_cast<quintptr>(
      native ? native->nativeResourceForIntegration("gettimestamp") : nullptr));
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(widget.winId());
  event.type = intern(connection, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = kSourcePager;
  event.data.data32[1] = time;
  // Sent to the root with these masks because that is where the window manager listens for
  // requests.
  xcb_send_event(connection, 0, root_of(connection),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  // xcb buffers requests; without the flush the message could sit unsent.
  xcb_flush(connection);
}

}  // namespace zwc::qt
