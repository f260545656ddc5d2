/*
 * Turns an XKB key position name into the keycodes that carry it now, and tells which X events can
 * make that answer stale. A lookup enables XKB on the connection, fetches key names and aliases in
 * one reply, swaps an alias for its real name, then scans the keys. Nothing is cached here, so a
 * caller that keeps the keycodes has to look them up again once is_keymap_change() returns true.
 */
#include "qt/hotkey/xkb_keys.h"

// The XKB protocol header names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zwc::qt {

namespace {

// XKB key names are four bytes, padded with NUL.
std::string key_name(const char (&name)[4]) { return std::string(name, strnlen(name, 4)); }

bool xkb_ready(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (!extension || !extension->present) return false;
  // The server refuses other XKB requests from a client that has not sent UseExtension first;
  // `supported` is false when it cannot serve version 1.0.
  std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&free)> use(
      xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr),
      &free);
  return use && use->supported;
}

// The real name when `name` is an alias, else `name`.
std::string resolve_alias(const xcb_xkb_get_names_value_list_t& names, uint8_t count,
                          std::string_view name) {
  for (uint8_t i = 0; i < count; ++i) {
    if (key_name(names.keyAliases[i].alias) == name) return key_name(names.keyAliases[i].real);
  }
  return std::string(name);
}

}  // namespace

std::vector<xcb_keycode_t> keycodes_for_key_name(xcb_connection_t* connection,
                                                 std::string_view name) {
  std::vector<xcb_keycode_t> codes;
  if (!connection || !xkb_ready(connection)) return codes;
  const uint32_t which = XCB_XKB_NAME_DETAIL_KEY_NAMES | XCB_XKB_NAME_DETAIL_KEY_ALIASES;
  std::unique_ptr<xcb_xkb_get_names_reply_t, decltype(&free)> reply(
      xcb_xkb_get_names_reply(
          connection, xcb_xkb_get_names(connection, XCB_XKB_ID_USE_CORE_KBD, which), nullptr),
      &free);
  if (!reply) return codes;
  // Zeroed so that a list the reply leaves out stays null, which the checks below rely on. The
  // unpacked lists point into `reply`, so it has to outlive them.
  xcb_xkb_get_names_value_list_t names{};
  xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(reply.get()), reply->nTypes,
                                      reply->indicators, reply->virtualMods, reply->groupNames,
                                      reply->nKeys, reply->nKeyAliases, reply->nRadioGroups,
                                      reply->which, &names);
  if (!names.keyNames) return codes;
  const std::string wanted = resolve_alias(names, names.keyAliases ? reply->nKeyAliases : 0, name);
  // Names are listed from firstKey up: with firstKey 8, a match at index 17 gives keycode 25. The
  // scan goes on after a match, since several keycodes may share a name.
  for (uint8_t i = 0; i < reply->nKeys; ++i) {
    if (key_name(names.keyNames[i].name) == wanted) codes.push_back(reply->firstKey + i);
  }
  return codes;
}

bool is_keymap_change(xcb_connection_t* connection, const xcb_generic_event_t* event) {
  // The top bit marks an event that came through SendEvent; it is masked off so the kind compares
  // equal either way.
  const uint8_t kind = event->response_type & 0x7f;
  if (kind == XCB_MAPPING_NOTIFY) return true;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (!extension || !extension->present || kind != extension->first_event) return false;
  // Every XKB event shares one event code; its second byte tells the kind.
  const uint8_t xkb_kind = reinterpret_cast<const uint8_t*>(event)[1];
  return xkb_kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb_kind == XCB_XKB_MAP_NOTIFY;
}

}  // namespace zwc::qt
