// The system-wide shortcut through KDE's global shortcut service
// (org.kde.kglobalaccel), as KDE applications register theirs: on Plasma,
// X11 and Wayland alike, the desktop grabs the key, lists the action in
// System Settings → Shortcuts under the widget's name, and tells the widget
// of each press.
//
// The action is registered with Ctrl+Alt+Shift+W as its default. The keys
// the service answers with are the ones in force: a key the user chose in
// System Settings (kept by the service across starts) is followed, never
// overwritten, and a key another program holds is reported, not fought over.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "platform/hotkey.h"

namespace zwc::qt {

class KglobalaccelHotkey : public QObject {
  Q_OBJECT

 public:
  // `on_keys` hears every change of keys().
  KglobalaccelHotkey(std::function<void(const HotkeyEvent&)> on_event,
                     std::function<void()> on_keys, HotkeyNote note);
  ~KglobalaccelHotkey() override;

  static QString service_name();

  // Registers the action with the service's current owner on the bus.
  void start(QDBusConnection bus, const Shortcut& shortcut);
  // The action's name in System Settings; registered again at once when the
  // action exists, which renames it there.
  void set_action_name(const QString& name);
  // Marks the action inactive, which frees its key, and stops listening.
  void stop();
  // The first of the keys the service holds for the action ("Ctrl+Alt+Shift+W"), empty when
  // it holds none; the keys asked for until the service has answered.
  QString keys() const { return keys_; }

 private Q_SLOTS:
  // globalShortcutPressed and globalShortcutReleased (component, action, time).
  void on_pressed(const QDBusMessage& message);
  void on_released(const QDBusMessage& message);
  // yourShortcutsChanged (action id, key sequences): the user's new keys.
  void on_keys_changed(const QDBusMessage& message);

 private:
  QDBusMessage call(const QString& method, const QList<QVariant>& arguments) const;
  bool ours(const QDBusMessage& message) const;
  QStringList action_id() const;
  void deliver(const QDBusMessage& message, KeyState state);
  void listen_to_component(const QString& path);
  void on_keys_in_force(const QVariant& sequences);
  void set_keys(const QStringList& keys);

  std::function<void(const HotkeyEvent&)> on_event_;
  std::function<void()> on_keys_;
  HotkeyNote note_;
  QDBusConnection bus_{QString()};
  Shortcut shortcut_;
  QString action_name_;
  QString owner_;
  QString component_path_;
  QString keys_;
};

}  // namespace zwc::qt
