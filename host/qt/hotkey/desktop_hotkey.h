// The widget's system-wide shortcut through the best service the desktop
// offers at the moment:
//   1. KDE's global shortcut service, wherever it runs (Plasma on X11 and on
//      Wayland): the desktop itself grabs the key;
//   2. on a Wayland session, the desktop's GlobalShortcuts portal;
//   3. otherwise an X grab, which under XWayland fires only while one of the
//      widget's own windows has the focus.
// Each service is followed on the session bus: one that starts later, goes
// away or comes back (a new owner of its name) gets the shortcut registered
// again, and the X grab stands in while the portal is missing or does not
// answer. Only one of them holds the shortcut at any time.
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "platform/hotkey.h"
#include "qt/hotkey/kglobalaccel_hotkey.h"
#include "qt/hotkey/portal_hotkey.h"
#include "qt/hotkey/x11_hotkey.h"

namespace zwc::qt {

class DesktopHotkey : public QObject, public Hotkey {
  Q_OBJECT

 public:
  // `note` gets a line for the user's log whenever the hotkey's state changes.
  explicit DesktopHotkey(HotkeyNote note);
  ~DesktopHotkey() override;

  void set_handler(std::function<void(const HotkeyEvent&)> handler) override;
  // Registers with the best service now; the services' own answers arrive
  // later and only ever mean a different service, or no hotkey.
  Status register_shortcut(const Shortcut& shortcut) override;
  // True with KDE's service or the portal; with the X grab only on an X11
  // session, since XWayland passes the grabbed key on only while one of the
  // widget's own windows has the focus.
  bool reaches_everywhere() const override;
  // KDE's service lists the new name at once; the portal keeps the name it
  // was first given, as it keeps the binding.
  void set_action_name(const std::string& name) override;
  // The keys of the service in use: KDE's keys in force, the portal's
  // trigger, else the keys the X grab holds.
  std::string keys() const override;
  void set_keys_handler(std::function<void()> handler) override;

 private:
  enum class Service { kNone, kKde, kPortal, kX11 };

  void watch();
  // Picks the service again after a change on the bus or in the portal.
  void choose();
  void on_owner_changed(const QString& name, const QString& owner);
  void use_x11(bool on);
  void deliver(const HotkeyEvent& event);
  void keys_may_have_changed();

  HotkeyNote note_;
  std::function<void(const HotkeyEvent&)> handler_;
  std::function<void()> keys_handler_;
  Shortcut shortcut_;
  bool registered_ = false;
  bool wayland_ = false;
  Service service_ = Service::kNone;
  bool x11_grabbed_ = false;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  std::unique_ptr<KglobalaccelHotkey> kde_;
  std::unique_ptr<PortalHotkey> portal_;
  std::unique_ptr<X11Hotkey> x11_;
};

}  // namespace zwc::qt
