// The notification-area icon and its menu, through QSystemTrayIcon
// (StatusNotifierItem where the desktop offers it, XEmbed otherwise).
#pragma once

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/tray.h"

namespace zwc::qt {

class QtTray : public Tray {
 public:
  QtTray();
  ~QtTray() override;

  Status create_menu(const std::vector<MenuEntry>& entries) override;
  Status decode_icon(const std::vector<uint8_t>& png) override;
  Status create_icon(const TrayIconOptions& options) override;
  bool available() const override;

 private:
  void on_activated(QSystemTrayIcon::ActivationReason reason);

  std::unique_ptr<QMenu> menu_;
  QIcon icon_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  TrayIconOptions options_;
};

}  // namespace zwc::qt
