// The tray icon as a StatusNotifierItem (org.kde.StatusNotifierItem): the
// panel reads its properties, draws the icon and tooltip, shows the menu
// behind `Menu` and calls back on clicks.
#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <functional>

#include "qt/sni/dbus_types.h"

namespace zwc::qt {

// What the panel's calls do; each runs after its call has returned.
struct SniActions {
  std::function<void()> activate;            // left click
  std::function<void()> secondary_activate;  // middle click
  std::function<void(int x, int y)> context_menu;
};

class StatusNotifierItem : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ window_id)
  Q_PROPERTY(QString IconThemePath READ no_name)
  Q_PROPERTY(QString IconName READ no_name)
  Q_PROPERTY(zwc::qt::SniPixmapList IconPixmap READ icon_pixmap)
  Q_PROPERTY(QString OverlayIconName READ no_name)
  Q_PROPERTY(zwc::qt::SniPixmapList OverlayIconPixmap READ no_pixmap)
  Q_PROPERTY(QString AttentionIconName READ no_name)
  Q_PROPERTY(zwc::qt::SniPixmapList AttentionIconPixmap READ no_pixmap)
  Q_PROPERTY(QString AttentionMovieName READ no_name)
  Q_PROPERTY(zwc::qt::SniToolTip ToolTip READ tool_tip)
  Q_PROPERTY(bool ItemIsMenu READ item_is_menu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)

 public:
  StatusNotifierItem(QString id, QString title, SniPixmapList icon, QDBusObjectPath menu,
                     SniActions actions);

  // Replaces the tooltip and tells the panel.
  void set_tool_tip(const QString& title, const QString& text);

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return id_; }
  QString title() const { return title_; }
  QString status() const { return QStringLiteral("Active"); }
  int window_id() const { return 0; }
  QString no_name() const { return {}; }
  SniPixmapList icon_pixmap() const { return icon_; }
  SniPixmapList no_pixmap() const { return {}; }
  SniToolTip tool_tip() const { return tool_tip_; }
  bool item_is_menu() const { return false; }
  QDBusObjectPath menu() const { return menu_; }

 public Q_SLOTS:
  void Activate(int x, int y);
  void SecondaryActivate(int x, int y);
  void ContextMenu(int x, int y);
  void Scroll(int delta, const QString& orientation);

 Q_SIGNALS:
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  void later(std::function<void()> action);

  QString id_;
  QString title_;
  SniPixmapList icon_;
  QDBusObjectPath menu_;
  SniActions actions_;
  SniToolTip tool_tip_;
};

}  // namespace zwc::qt
