// The notification-area icon and its menu: our own StatusNotifierItem while
// a panel's watcher is on the session bus, QSystemTrayIcon (XEmbed)
// otherwise. The watcher is followed for as long as the widget runs: a panel
// that starts after the widget (at login, say) gets the item as soon as its
// watcher appears, and the XEmbed icon comes back when the watcher has gone
// for good. Qt's own StatusNotifierItem cannot show the clocks under the
// tooltip's title, hence the item of our own.
#pragma once

#include <QDBusServiceWatcher>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/tray.h"
#include "qt/tray/sni/sni_tray.h"

namespace zwc::qt {

class QtTray : public Tray {
 public:
  QtTray();
  ~QtTray() override;

  Status create_menu(const std::vector<MenuEntry>& entries) override;
  Status relabel_menu(const std::vector<MenuEntry>& entries, bool right_to_left) override;
  Status decode_icon(const std::vector<uint8_t>& png) override;
  Status create_icon(const TrayIconOptions& options) override;
  Status set_tooltip(const std::string& text) override;
  Status set_panel_time(const std::optional<PanelTime>& time) override;
  bool available() const override;
  void set_dark_panel(bool dark) override;

 private:
  void on_activated(QSystemTrayIcon::ActivationReason reason);
  // Follows the watcher's name on the session bus's current connection.
  void follow_watcher();
  void on_watcher_owner(const QString& owner);
  // The item where a watcher runs now, else the XEmbed icon.
  void show_icon();
  // Exports our StatusNotifierItem; false when the bus refuses it.
  bool start_item();
  void show_xembed();
  // The panel's calls as the pointer events QSystemTrayIcon reports.
  SniActions sni_actions();
  void report(const TrayEvent& event);
  // The panel's clock onto whichever icon is shown: the item's label, and the
  // time in the icon itself where the panel draws no label.
  void show_panel_time();
  QColor ink() const;

  std::vector<MenuEntry> entries_;
  QImage image_;
  std::unique_ptr<SniTray> sni_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  // A panel restarting gives its name up for a moment: the XEmbed icon waits.
  QTimer fallback_;
  bool created_ = false;

  std::unique_ptr<QMenu> menu_;
  bool right_to_left_ = false;
  QIcon icon_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  TrayIconOptions options_;
  std::optional<PanelTime> panel_time_;
  std::optional<bool> dark_panel_;
  // Whether the item's icon, and the XEmbed icon, show the time now (both
  // exist for a moment while a panel restarts).
  bool item_shows_time_ = false;
  bool xembed_shows_time_ = false;
  // Whether the watcher's panel draws the item's label (GNOME's extension).
  bool label_drawn_ = false;
  // Ends the tray's connections to longer-lived objects first.
  QObject context_;
};

}  // namespace zwc::qt
