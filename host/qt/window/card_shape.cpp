/*
 * Cuts the window to the card's outline while no compositing manager owns the screen's selection,
 * and makes it whole again once one does. The constructor reads the present owner and subscribes
 * to changes; the event filter keeps that state current, and set_outline supplies the geometry.
 * Both lead to apply(), which alone changes the shape. Without X11 or the Shape extension
 * connection_ is never set, and apply() does nothing.
 */
#include "qt/window/card_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "freedesktop/card_outline.h"
#include "qt/window/x11_screen.h"

namespace zwc::qt {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* as_connection(void* connection) {
  return static_cast<xcb_connection_t*>(connection);
}

bool extension_present(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data && data->present;
}

}  // namespace

CardShape::CardShape(QWidget* window) : QObject(window), window_(window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !extension_present(c, &xcb_shape_id)) return;
  connection_ = c;

  const std::string name = "_NET_WM_CM_S" + std::to_string(display_screen());
  // The atom is created if missing, so the selection can be watched before any compositor has ever
  // run.
  const ReplyPtr<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.c_str()), nullptr),
      &std::free);
  if (!atom) return;
  selection_ = atom->atom;
  const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr),
      &std::free);
  composited_ = owner && owner->owner != XCB_NONE;

  // Told of every change of owner: a compositor starting, quitting or dying.
  if (extension_present(c, &xcb_xfixes_id)) {
    // XFixes expects a client to announce its version before it sends other requests of the
    // extension.
    const ReplyPtr<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr), &std::free);
    if (version) {
      // The server assigns each extension its event numbers at run time, so the code is the
      // extension's base plus the offset.
      selection_notify_ =
          xcb_get_extension_data(c, &xcb_xfixes_id)->first_event + XCB_XFIXES_SELECTION_NOTIFY;
      xcb_xfixes_select_selection_input(
          c, static_cast<xcb_window_t>(window->winId()), selection_,
          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
      // No reply is awaited here, so the request could otherwise sit in xcb's output buffer.
      xcb_flush(c);
      qApp->installNativeEventFilter(this);
      watching_ = true;
    }
  }
}

CardShape::~CardShape() {
  // qApp is null once the application object is gone, and there is no filter list left to leave.
  if (watching_ && qApp) qApp->removeNativeEventFilter(this);
}

void CardShape::set_outline(double margin, double width, double height, double radius) {
  known_ = true;
  margin_ = margin;
  width_ = width;
  height_ = height;
  radius_ = radius;
  apply();
}

// Returns false on every path, so Qt and other filters still receive the event.
bool CardShape::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client; masking it leaves the event's number.
  if ((event->response_type & 0x7f) != selection_notify_) return false;
  const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
  if (notify->selection != selection_) return false;
  const bool composited = notify->owner != XCB_NONE;
  // One compositor replacing another directly changes the owner but not this answer, so the shape
  // stays untouched.
  if (composited != composited_) {
    composited_ = composited;
    apply();
  }
  return false;
}

void CardShape::apply() {
  if (!connection_ || !window_) return;
  xcb_connection_t* c = as_connection(connection_);
  const auto id = static_cast<xcb_window_t>(window_->winId());
  // Before the first set_outline() there is no geometry to cut to, so the window stays whole even
  // without a compositor.
  if (composited_ || !known_) {
    if (shaped_) {
      // Whole again: the compositor shows the transparency as it is.
      xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
      xcb_flush(c);
      shaped_ = false;
    }
    return;
  }
  // The ratio is read anew on each call, as the shape is set in device pixels; the widget's own
  // ratio serves while it has no window handle.
  const double scale = window_->windowHandle() ? window_->windowHandle()->devicePixelRatio()
                                               : window_->devicePixelRatioF();
  const std::vector<PixelRect> outline =
      card_outline_rects(margin_, margin_, width_, height_, radius_, scale);
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(outline.size());
  for (const PixelRect& r : outline) {
    rects.push_back({static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                     static_cast<uint16_t>(r.width), static_cast<uint16_t>(r.height)});
  }
  // No rectangle at all would hide the window entirely; it is left whole.
  if (rects.empty()) return;
  // YX_BANDED promises the server rectangles sorted by y, then x, with those sharing a scanline
  // equal in y and height; card_outline_rects() must keep to that. SET replaces the previous
  // shape, so a new outline needs no reset first.
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, id,
                       0, 0, static_cast<uint32_t>(rects.size()), rects.data());
  xcb_flush(c);
  shaped_ = true;
}

}  // namespace zwc::qt
