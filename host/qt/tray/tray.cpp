#include "qt/tray/tray.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include "qt/dbus/session_bus.h"
#include "qt/tray/time_icon.h"
#include "qt/tray/xembed_tray_colours.h"

namespace zwc::qt {

namespace {

TrayEvent click(MouseButton button) { return {TrayEventKind::kClick, button, ButtonState::kUp}; }

constexpr int kWatcherGraceMs = 3000;

}  // namespace

QtTray::QtTray() {
  fallback_.setSingleShot(true);
  fallback_.setInterval(kWatcherGraceMs);
  QObject::connect(&fallback_, &QTimer::timeout, [this] {
    if (!SniTray::watcher_present(SessionBus::instance().connection())) show_xembed();
  });
}

QtTray::~QtTray() {
  // The icons refer to the menu; they go first.
  tray_.reset();
  sni_.reset();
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
  entries_ = entries;
  return {};
}

Status QtTray::relabel_menu(const std::vector<MenuEntry>& entries, bool right_to_left) {
  if (!menu_) return Error{"the tray menu does not exist"};
  const QList<QAction*> actions = menu_->actions();
  if (actions.size() != static_cast<qsizetype>(entries.size())) {
    return Error{"the tray menu has other entries"};
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind == MenuEntry::Kind::kSeparator) continue;
    QString label = QString::fromStdString(entries[i].label);
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    actions[static_cast<qsizetype>(i)]->setText(label);
  }
  menu_->setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
  entries_ = entries;
  right_to_left_ = right_to_left;
  if (sni_) sni_->relabel_menu(entries, right_to_left);
  return {};
}

Status QtTray::decode_icon(const std::vector<uint8_t>& png) {
  QImage image;
  if (png.empty() || !image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) {
    return Error{"the tray icon image cannot be decoded"};
  }
  image_ = image.convertToFormat(QImage::Format_ARGB32);
  icon_ = QIcon(QPixmap::fromImage(image_));
  return {};
}

Status QtTray::create_icon(const TrayIconOptions& options) {
  if (!menu_) return Error{"the tray menu does not exist"};
  if (icon_.isNull()) return Error{"the tray icon image does not exist"};
  options_ = options;
  created_ = true;
  follow_watcher();
  // A bus that drops the widget takes the item and the watch with it.
  QObject::connect(&SessionBus::instance(), &SessionBus::reconnected, &context_, [this] {
    sni_.reset();
    follow_watcher();
    show_icon();
  });
  show_icon();
  return {};
}

void QtTray::follow_watcher() {
  const QDBusConnection bus = SessionBus::instance().connection();
  watcher_.reset();
  if (!bus.isConnected()) return;
  watcher_ = std::make_unique<QDBusServiceWatcher>(SniTray::watcher_name(), bus,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(
      watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
      [this](const QString&, const QString&, const QString& owner) { on_watcher_owner(owner); });
}

void QtTray::on_watcher_owner(const QString& owner) {
  if (owner.isEmpty()) {
    if (sni_ && !fallback_.isActive()) fallback_.start();
    return;
  }
  fallback_.stop();
  // A new panel, or the same one restarted: it knows nothing of the item yet.
  if (sni_) {
    sni_->register_with_watcher();
  } else if (!start_item()) {
    return;
  }
  tray_.reset();
  // Another panel may draw labels where the last one drew none.
  label_drawn_ = SniTray::watcher_draws_label(SessionBus::instance().connection());
  if (panel_time_) show_panel_time();
}

void QtTray::show_icon() {
  if (SniTray::watcher_present(SessionBus::instance().connection()) && (sni_ || start_item())) {
    tray_.reset();
    return;
  }
  show_xembed();
}

void QtTray::show_xembed() {
  if (tray_) return;
  // Made afresh each time: Qt picks its kind of icon when one is made, and
  // no watcher runs now.
  tray_ = std::make_unique<QSystemTrayIcon>(icon_);
  tray_->setToolTip(QString::fromStdString(options_.tooltip));
  tray_->setContextMenu(menu_.get());
  xembed_shows_time_ = false;
  if (panel_time_) show_panel_time();
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) { on_activated(reason); });
  // Shown even without a notification area: Qt puts the icon there as soon
  // as one appears.
  tray_->show();
}

Status QtTray::set_tooltip(const std::string& text) {
  options_.tooltip = text;
  if (sni_) sni_->set_tooltip(text);
  if (tray_) tray_->setToolTip(QString::fromStdString(text));
  return {};
}

Status QtTray::set_panel_time(const std::optional<PanelTime>& time) {
  // Nothing to do while it stays off, or the same: no icon is drawn again.
  if (time == panel_time_) return {};
  panel_time_ = time;
  show_panel_time();
  return {};
}

void QtTray::set_dark_panel(bool dark) {
  if (dark_panel_ == dark) return;
  dark_panel_ = dark;
  if (panel_time_) show_panel_time();
}

QColor QtTray::ink() const {
  if (dark_panel_) return panel_ink(*dark_panel_);
  // No scheme known: the text colour of Qt's palette, which a desktop's own
  // platform theme sets from its colours.
  return QGuiApplication::palette().color(QPalette::WindowText);
}

void QtTray::show_panel_time() {
  const std::optional<PanelTime>& time = panel_time_;
  if (sni_) {
    sni_->set_label(time ? QString::fromStdString(time->label) : QString(),
                    time ? QString::fromStdString(time->guide) : QString());
    const bool in_icon = time && !label_drawn_;
    if (in_icon) {
      const QColor colour = ink();
      sni_->set_icon([&](int size) { return draw_time_icon(*time, size, colour); });
    } else if (item_shows_time_) {
      sni_->set_icon(image_);
    }
    item_shows_time_ = in_icon;
  }
  if (tray_) {
    // The XEmbed tray has no label: the icon shows the time at its own size,
    // in the colour the tray asks symbols to be drawn in where it says.
    if (time) {
      tray_->setIcon(time_icon(*time, xembed_tray_text_colour().value_or(ink())));
    } else if (xembed_shows_time_) {
      tray_->setIcon(icon_);
    }
    xembed_shows_time_ = time.has_value();
  }
}

// With the item exported, a watcher shows it, or will when a panel returns.
bool QtTray::available() const { return sni_ || QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtTray::start_item() {
  if (!created_) return false;
  sni_ = std::make_unique<SniTray>(SessionBus::instance().connection());
  auto on_menu = [this](const std::string& id) {
    if (options_.on_menu) options_.on_menu(id);
  };
  if (sni_->start(entries_, image_, sni_actions(), on_menu)) {
    if (right_to_left_) sni_->relabel_menu(entries_, true);
    sni_->set_tooltip(options_.tooltip);
    item_shows_time_ = false;
    label_drawn_ = SniTray::watcher_draws_label(SessionBus::instance().connection());
    if (panel_time_) show_panel_time();
    return true;
  }
  // The bus refused the item; Qt's own icon still has a chance.
  sni_.reset();
  return false;
}

void QtTray::report(const TrayEvent& event) {
  if (options_.on_pointer) options_.on_pointer(event);
}

SniActions QtTray::sni_actions() {
  SniActions actions;
  actions.activate = [this] { report(click(MouseButton::kLeft)); };
  actions.secondary_activate = [this] { report(click(MouseButton::kMiddle)); };
  // Panels without dbusmenu ask for the menu at the pointer.
  actions.context_menu = [this](int x, int y) {
    report(click(MouseButton::kRight));
    if (menu_) menu_->popup(QPoint(x, y));
  };
  return actions;
}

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
