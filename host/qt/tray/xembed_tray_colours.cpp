/*
 * Finds an X11 tray's symbol colour by asking the server, over Qt's own connection, for two atoms,
 * then the window owning the tray selection, then the colour property on that window. Every
 * request waits for its reply, and a step that yields nothing ends the search with no value, so
 * the caller can use a colour of its own.
 */
#include "qt/tray/xembed_tray_colours.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "qt/window/x11_screen.h"

namespace zwc::qt {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Looks the name up without creating it: a name no client has interned gives XCB_NONE, as does a
// failed request.
xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.c_str()), nullptr),
      &std::free);
  return reply ? reply->atom : XCB_NONE;
}

}  // namespace

std::optional<QColor> xembed_tray_text_colour() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return std::nullopt;
  const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(display_screen()));
  const xcb_atom_t colours = atom(c, "_NET_SYSTEM_TRAY_COLORS");
  if (selection == XCB_NONE || colours == XCB_NONE) return std::nullopt;
  const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
  if (!owner || owner->owner == XCB_NONE) return std::nullopt;
  // Twelve CARDINALs, 0 to 65535 each: the foreground, error, warning and
  // success colours as red, green and blue; the first three are the text's.
  const ReplyPtr<xcb_get_property_reply_t> property(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, owner->owner, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr),
      &std::free);
  // The length is in bytes, so 12 means three 32-bit values: a property holding just the
  // foreground is enough.
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 12) {
    return std::nullopt;
  }
  const auto* rgb = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
  const auto channel = [](uint32_t v) {
    // Keeps the high byte of 16 bits: 65535 becomes 255, 32768 becomes 128.
    return static_cast<int>(std::min<uint32_t>(v, 65535) >> 8);
  };
  return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

}  // namespace zwc::qt
