// The tray icon as a StatusNotifierItem (org.kde.StatusNotifierItem): the
// panel reads its properties, draws the icon and tooltip, shows the menu
// behind `Menu` and calls back on clicks.
#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <functional>

#include "qt/tray/sni/dbus_types.h"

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
  // The text GNOME's AppIndicator extension draws beside the icon, and the
  // widest text it will hold, for a steady width; empty: none.
  Q_PROPERTY(QString XAyatanaLabel READ label)
  Q_PROPERTY(QString XAyatanaLabelGuide READ label_guide)

 public:
  StatusNotifierItem(QString id, QString title, SniPixmapList icon, QDBusObjectPath menu,
                     SniActions actions);

  // Replaces the tooltip and tells the panel.
  void set_tool_tip(const QString& title, const QString& text);
  // Replaces the icon's pixmaps and tells the panel.
  void set_icon(SniPixmapList icon);
  // Replaces the label beside the icon and tells the panel; a label that is
  // the same as before is not sent again.
  void set_label(const QString& label, const QString& guide);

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
  QString label() const { return label_; }
  QString label_guide() const { return label_guide_; }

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
  void XAyatanaNewLabel(const QString& label, const QString& guide);

 private:
  void later(std::function<void()> action);

  QString id_;
  QString title_;
  SniPixmapList icon_;
  QDBusObjectPath menu_;
  SniActions actions_;
  SniToolTip tool_tip_;
  QString label_;
  QString label_guide_;
};

}  // namespace zwc::qt
