#include "qt/tray.h"

#include <QAction>
#include <QImage>

namespace zwc::qt {

namespace {

TrayEvent click(MouseButton button) { return {TrayEventKind::kClick, button, ButtonState::kUp}; }

}  // namespace

QtTray::QtTray() = default;

QtTray::~QtTray() {
  // The icon refers to the menu; it goes first.
  tray_.reset();
}

Status QtTray::create_menu(const std::vector<MenuEntry>& entries) {
  auto menu = std::make_unique<QMenu>();
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntry::Kind::kSeparator) {
      menu->addSeparator();
      continue;
    }
    // Labels are used as they are: no '&' mnemonics, no accelerators.
    QString label = QString::fromStdString(entry.label);
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = menu->addAction(label);
    if (!action) return Error{"menu item " + entry.id + " cannot be created"};
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, [this, id = entry.id] {
      if (options_.on_menu) options_.on_menu(id);
    });
  }
  menu_ = std::move(menu);
  return {};
}

Status QtTray::decode_icon(const std::vector<uint8_t>& png) {
  QImage image;
  if (png.empty() || !image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) {
    return Error{"the tray icon image cannot be decoded"};
  }
  icon_ = QIcon(QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32)));
  return {};
}

Status QtTray::create_icon(const TrayIconOptions& options) {
  if (!menu_) return Error{"the tray menu does not exist"};
  if (icon_.isNull()) return Error{"the tray icon image does not exist"};
  options_ = options;
  tray_ = std::make_unique<QSystemTrayIcon>(icon_);
  tray_->setToolTip(QString::fromStdString(options.tooltip));
  tray_->setContextMenu(menu_.get());
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) { on_activated(reason); });
  // Shown even without a notification area: Qt puts the icon there as soon
  // as one appears.
  tray_->show();
  return {};
}

bool QtTray::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTray::on_activated(QSystemTrayIcon::ActivationReason reason) {
  if (!options_.on_pointer) return;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      options_.on_pointer(click(MouseButton::kLeft));
      break;
    case QSystemTrayIcon::DoubleClick:
      // Qt folds the second click of a double click into this one event;
      // it still counts as a left click of its own.
      options_.on_pointer(click(MouseButton::kLeft));
      options_.on_pointer({TrayEventKind::kDoubleClick, MouseButton::kLeft, ButtonState::kUp});
      break;
    case QSystemTrayIcon::MiddleClick:
      options_.on_pointer(click(MouseButton::kMiddle));
      break;
    case QSystemTrayIcon::Context:
      options_.on_pointer(click(MouseButton::kRight));
      break;
    default:
      break;
  }
}

}  // namespace zwc::qt
