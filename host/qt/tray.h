// The notification-area icon and its menu: our own StatusNotifierItem where
// a panel's watcher is on the session bus at start, QSystemTrayIcon (XEmbed)
// otherwise. Qt's own StatusNotifierItem cannot show the clocks under the
// tooltip's title, hence the item of our own.
#pragma once

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/tray.h"
#include "qt/sni/sni_tray.h"

namespace zwc::qt {

class QtTray : public Tray {
 public:
  QtTray();
  ~QtTray() override;

  Status create_menu(const std::vector<MenuEntry>& entries) override;
  Status decode_icon(const std::vector<uint8_t>& png) override;
  Status create_icon(const TrayIconOptions& options) override;
  Status set_tooltip(const std::string& text) override;
  bool available() const override;

 private:
  void on_activated(QSystemTrayIcon::ActivationReason reason);
  // Exports our StatusNotifierItem; false when the bus refuses it.
  bool start_item();
  // The panel's calls as the pointer events QSystemTrayIcon reports.
  SniActions sni_actions();
  void report(const TrayEvent& event);

  std::vector<MenuEntry> entries_;
  QImage image_;
  std::unique_ptr<SniTray> sni_;

  std::unique_ptr<QMenu> menu_;
  QIcon icon_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  TrayIconOptions options_;
};

}  // namespace zwc::qt
