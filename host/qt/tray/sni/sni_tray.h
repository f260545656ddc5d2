// The tray icon where a panel runs a StatusNotifierWatcher: the item and its
// menu exported on the session bus under a name of their own and registered
// with the watcher; the tray registers it again whenever the watcher's name
// gets a new owner (a panel restart).
#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tray.h"
#include "qt/tray/sni/dbus_menu.h"
#include "qt/tray/sni/status_notifier_item.h"

namespace zwc::qt {

class SniTray : public QObject {
  Q_OBJECT

 public:
  explicit SniTray(QDBusConnection bus);
  ~SniTray() override;

  // The watcher's well-known name.
  static QString watcher_name();
  // Whether a watcher owns its name on the bus now.
  static bool watcher_present(const QDBusConnection& bus);
  // Whether the watcher draws an item's label beside its icon: GNOME's
  // AppIndicator extension, which runs in the shell and so keeps the
  // watcher's name on the shell's own connection. Plasma's tray draws none.
  static bool watcher_draws_label(const QDBusConnection& bus);

  // Exports item and menu and registers them; false when the bus refuses the
  // objects or the name, and nothing stays exported.
  bool start(const std::vector<MenuEntry>& entries, const QImage& icon, SniActions actions,
             std::function<void(const std::string& entry_id)> on_menu);
  // The tooltip text: its first line the title, the lines below it the text.
  void set_tooltip(const std::string& tooltip);
  // The icon drawn anew at each of the sizes panels pick from.
  void set_icon(const std::function<QImage(int size)>& draw);
  // The icon's image again, at the sizes it has.
  void set_icon(const QImage& image);
  // The label beside the icon and the widest text it holds; empty: none.
  void set_label(const QString& label, const QString& guide);
  // New labels for the menu's entries, and the direction they read in.
  void relabel_menu(const std::vector<MenuEntry>& entries, bool right_to_left);
  // Tells the watcher of the item. A watcher that has just taken its name may refuse before its
  // object is there, so a refusal is tried again a few times, a second apart.
  void register_with_watcher();

 private:
  void register_attempt(int attempt);
  // Registers the item again when the watcher, having taken it, does not list it.
  void check_listed(int attempt);
  void unexport();

  QDBusConnection bus_;
  QString service_;
  std::unique_ptr<DbusMenu> menu_;
  std::unique_ptr<StatusNotifierItem> item_;
};

}  // namespace zwc::qt
