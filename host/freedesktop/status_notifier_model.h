// What a StatusNotifierItem shows, in the protocol's terms: the tooltip as a
// title with text under it, and icon pixels as ARGB32 in network byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zwc {

struct StatusNotifierToolTip {
  std::string title;
  std::string text;
  bool operator==(const StatusNotifierToolTip&) const = default;
};

// The tray's tooltip text (lines separated by line feeds) split into its
// first line, the title, and the lines below it, the text.
StatusNotifierToolTip split_tray_tooltip(const std::string& tooltip);

// Appends pixels held as 0xAARRGGBB words as the bytes A, R, G, B each.
void append_argb_big_endian(std::vector<uint8_t>& out, const uint32_t* pixels, size_t count);

// The bus name an item takes: the process id and a number counted per process.
std::string status_notifier_service_name(long pid, int number);

}  // namespace zwc
