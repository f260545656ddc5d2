// The X screen the widget's display names.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace zwc::qt {

// The screen of DISPLAY (":0.1" is screen 1), whose compositor and tray are
// the ones that count; 0 when none is named.
inline int display_screen() {
  const QByteArray display = qgetenv("DISPLAY");
  const qsizetype colon = display.lastIndexOf(':');
  const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
  if (dot < 0) return 0;
  bool ok = false;
  const int screen = display.mid(dot + 1).toInt(&ok);
  return ok && screen >= 0 ? screen : 0;
}

}  // namespace zwc::qt
