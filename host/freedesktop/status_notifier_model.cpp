/*
 * Stateless helpers that put tooltip text, icon pixels and a bus name into the form a tray item
 * needs.
 */
#include "freedesktop/status_notifier_model.h"

namespace zwc {

StatusNotifierToolTip split_tray_tooltip(const std::string& tooltip) {
  const size_t end = tooltip.find('\n');
  if (end == std::string::npos) return {tooltip, {}};
  // "A\nB\nC" gives title "A" and text "B\nC".
  return {tooltip.substr(0, end), tooltip.substr(end + 1)};
}

void append_argb_big_endian(std::vector<uint8_t>& out, const uint32_t* pixels, size_t count) {
  out.reserve(out.size() + count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    // Shifting makes the order independent of the machine's own: 0x80112233 becomes 80 11 22 33.
    out.push_back(static_cast<uint8_t>(p >> 24));
    out.push_back(static_cast<uint8_t>(p >> 16));
    out.push_back(static_cast<uint8_t>(p >> 8));
    out.push_back(static_cast<uint8_t>(p));
  }
}

std::string status_notifier_service_name(long pid, int number) {
  return "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-" + std::to_string(number);
}

}  // namespace zwc
