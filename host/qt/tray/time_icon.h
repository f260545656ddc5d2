// The tray icon as a clock, for panels that draw no label beside the icon
// (Plasma's tray, the XEmbed trays): the time itself, in the panel's text
// colour on a transparent square, drawn at each size the panel asks for.
//
// A tray icon is 16 to 32 pixels; "23:05" on one line would be some 7 pixels
// tall at 32. So the icon takes the fullest layout whose digits stay
// readable: the time on one line where it is large enough, else the hours
// over the minutes, else the hour alone with a dot once the half hour is
// past.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include "platform/tray.h"

namespace zwc::qt {

enum class TimeIconLayout { kOneLine, kTwoLines, kHourAndDot };

// The layout the time takes in a square of `size` pixels.
TimeIconLayout time_icon_layout(const PanelTime& time, int size);

// The icon drawn at `size` × `size` pixels, ARGB32 premultiplied.
QImage draw_time_icon(const PanelTime& time, int size, const QColor& ink);

// An icon that draws the time afresh at whatever size it is asked for.
QIcon time_icon(const PanelTime& time, const QColor& ink);

// The text colour of a panel in a dark or a light scheme.
QColor panel_ink(bool dark_panel);

}  // namespace zwc::qt
