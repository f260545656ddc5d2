// The system-wide shortcut on Wayland sessions, through the desktop's
// GlobalShortcuts portal: under XWayland an X grab fires only while an X
// window has the focus.
//
// The portal answers each call later, with a Response signal on a request
// object whose path the caller's handle token names; the widget listens
// there before it calls. It creates a session, binds one shortcut ("toggle")
// and then hears Activated and Deactivated for it. Only signals from the
// portal's own connection count.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "platform/hotkey.h"

namespace zwc::qt {

class PortalShortcuts : public QObject, public Hotkey {
  Q_OBJECT

 public:
  explicit PortalShortcuts(QDBusConnection bus = QDBusConnection::sessionBus());

  // Whether this session should use the portal: a Wayland session whose bus
  // offers GlobalShortcuts. Touches the bus only on a Wayland session.
  static bool wanted();

  void set_handler(std::function<void(const HotkeyEvent&)> handler) override;
  // Starts the binding; the portal's refusal comes later and only means no
  // shortcut, as when another program holds a combination.
  Status register_shortcut(const Shortcut& shortcut) override;

  // "creating", "binding", "bound", "refused" or "gone"; for the diagnostics.
  QString state() const { return state_; }

 private Q_SLOTS:
  void on_session_response(uint code, const QVariantMap& results);
  void on_bind_response(uint code, const QVariantMap& results);
  void on_activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                    const QVariantMap& options);
  void on_deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                      const QVariantMap& options);
  void on_portal_gone();

 private:
  // Listens for the Response of the request the token names, then calls.
  bool call_with_response(const QString& method, const QList<QVariant>& arguments,
                          const QString& token, const char* slot);
  void bind();
  void set_state(const QString& state);

  QDBusConnection bus_;
  std::function<void(const HotkeyEvent&)> handler_;
  Shortcut shortcut_;
  QString owner_;  // the portal's unique bus name
  QString session_;
  QString request_path_;
  QString state_ = QStringLiteral("idle");
  int tokens_ = 0;
};

}  // namespace zwc::qt
