/*
 * Holds the state a panel reads as properties and signals when it changes. Clicks arriving over
 * D-Bus are queued through later, so the calls return before their actions run.
 */
#include "qt/tray/sni/status_notifier_item.h"

#include <QTimer>

namespace zwc::qt {

StatusNotifierItem::StatusNotifierItem(QString id, QString title, SniPixmapList icon,
                                       QDBusObjectPath menu, SniActions actions)
    : id_(std::move(id)),
      title_(std::move(title)),
      icon_(std::move(icon)),
      menu_(std::move(menu)),
      actions_(std::move(actions)) {
  // Until set_tool_tip is called, the tooltip shows the item's title.
  tool_tip_.title = title_;
}

void StatusNotifierItem::set_tool_tip(const QString& title, const QString& text) {
  if (tool_tip_.title == title && tool_tip_.text == text) return;
  tool_tip_.title = title;
  tool_tip_.text = text;
  Q_EMIT NewToolTip();
}

void StatusNotifierItem::set_icon(SniPixmapList icon) {
  // Unlike the tooltip and label, pixmaps are not compared, so each call signals the panel.
  icon_ = std::move(icon);
  Q_EMIT NewIcon();
}

void StatusNotifierItem::set_label(const QString& label, const QString& guide) {
  if (label_ == label && label_guide_ == guide) return;
  label_ = label;
  label_guide_ = guide;
  Q_EMIT XAyatanaNewLabel(label_, label_guide_);
}

void StatusNotifierItem::later(std::function<void()> action) {
  // A zero timer fires from the event loop, after the current slot has returned. An empty action
  // is skipped, and destroying the item cancels a queued one.
  if (action) QTimer::singleShot(0, this, std::move(action));
}

void StatusNotifierItem::Activate(int, int) { later(actions_.activate); }

void StatusNotifierItem::SecondaryActivate(int, int) { later(actions_.secondary_activate); }

void StatusNotifierItem::ContextMenu(int x, int y) {
  if (actions_.context_menu) later([this, x, y] { actions_.context_menu(x, y); });
}

// The widget has nothing to scroll through.
void StatusNotifierItem::Scroll(int, const QString&) {}

}  // namespace zwc::qt
