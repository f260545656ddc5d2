// The colours an XEmbed tray asks its icons to draw symbols in: the
// _NET_SYSTEM_TRAY_COLORS property of the tray's manager window (the system
// tray protocol, version 0.3), which trays such as Xfce's and MATE's set
// from their theme.
#pragma once

#include <QColor>
#include <optional>

namespace zwc::qt {

// The tray's foreground colour, or none without an X tray or the property.
std::optional<QColor> xembed_tray_text_colour();

}  // namespace zwc::qt
