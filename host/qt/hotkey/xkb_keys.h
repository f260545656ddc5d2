// Keys by their place on the keyboard: XKB names every key position
// ("AD02" is the second key of the top letter row, W on a US keyboard),
// whatever the layout makes it type.
#pragma once

#include <xcb/xcb.h>

#include <string_view>
#include <vector>

namespace zwc::qt {

// The keycodes the server's current keymap gives the named position (the
// name itself or an alias of it); empty when XKB is missing or no key has it.
std::vector<xcb_keycode_t> keycodes_for_key_name(xcb_connection_t* connection,
                                                 std::string_view name);

// Whether the event tells that keycodes may now mean other key positions:
// a core MappingNotify, or an XKB new-keyboard or map notification.
bool is_keymap_change(xcb_connection_t* connection, const xcb_generic_event_t* event);

}  // namespace zwc::qt
