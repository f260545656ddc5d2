// What a second launch sends the running widget, and which display a
// launch belongs to. Both are read from strangers' input (any program of the
// user may connect to the socket or set the environment), so the decoder
// accepts only a whole, well-formed message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace zwc {

// The longest startup identity passed on to the window manager. Launchers
// make identities of a few dozen bytes ("<launcher>-<pid>-<host>-<app>_TIME<n>");
// the protocol sends them in 20-byte client messages, so a longer one is
// someone's mistake or mischief, not a launch.
inline constexpr std::size_t kMaxStartupIdBytes = 256;

// The longest hand-over message, its closing line break included.
inline constexpr std::size_t kMaxLaunchMessageBytes = 64 * 1024;

// The identity as given when it is one a launcher could have made (at most
// kMaxStartupIdBytes of printable ASCII); empty otherwise.
std::string accepted_startup_id(std::string_view id);

// One line of compact JSON ending in a line break:
// {"args":[…],"cwd":"…","startup_id":"…"}.
std::string encode_launch_message(const SecondLaunch& launch);

// The launch in a message: exactly one line ending in a line break, holding
// a JSON object whose "args" is an array of texts and whose "cwd" and
// "startup_id" are texts. Nothing for anything else (a bare connection, a cut
// or oversized message, other JSON). An identity beyond the cap is dropped,
// the launch kept.
std::optional<SecondLaunch> decode_launch_message(std::string_view bytes);

// The key of a display for the one-widget-per-display rule: an X11 name
// without its screen number (":61", ":61.0" and "unix:61.1" are one display),
// a Wayland name as it is; "none" without either.
std::string display_key(std::string_view x11_display, std::string_view wayland_display);

}  // namespace zwc
