// The system-wide shortcut through the desktop's GlobalShortcuts portal, for
// Wayland sessions whose desktop serves it: under XWayland an X grab fires
// only while an X window has the focus.
//
// The portal answers each call later, with a Response signal on a request
// object whose path the caller's handle token names; the widget listens
// there before it calls, takes the first answer only and stops listening
// then. It creates a session and asks which shortcuts the desktop already
// keeps for the widget: "toggle" bound at an earlier start is used as it is,
// and only a desktop that keeps none is asked to bind it (which may show the
// user a dialog). Then it hears Activated and Deactivated for it. Only
// signals from the portal's own connection count.
//
// A request that gets no answer in time counts as no portal; a bind that is
// slow to answer (a dialog the user has not closed) counts so too, but its
// answer is still taken when it comes.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "platform/hotkey.h"

namespace zwc::qt {

class PortalHotkey : public QObject {
  Q_OBJECT

 public:
  enum class State {
    kIdle,
    kWorking,      // a request is out
    kBound,        // "toggle" is bound
    kRefused,      // the user or the desktop said no
    kUnavailable,  // no portal, no GlobalShortcuts, no answer in time, or nothing bound
  };

  // `on_change` hears every change of state() and of slow(), `on_keys` every
  // change of keys().
  PortalHotkey(std::function<void(const HotkeyEvent&)> on_event, std::function<void()> on_change,
               std::function<void()> on_keys, HotkeyNote note);
  ~PortalHotkey() override;

  static QString service_name();

  // Binds the shortcut with the portal's current owner on the bus, after
  // dropping whatever an earlier start left.
  void start(QDBusConnection bus, const Shortcut& shortcut);
  // Closes the session and stops listening.
  void stop();
  // The description the next binding gives the portal; a binding made
  // keeps its own.
  void set_action_name(const QString& name) { action_name_ = name; }

  State state() const { return state_; }
  // A request has been out longer than the widget waits before it falls back.
  bool slow() const { return slow_; }
  // The trigger the desktop describes for "toggle" once it is bound, as it
  // words it; empty when it describes none.
  QString keys() const { return keys_; }

 private Q_SLOTS:
  void on_response(uint code, const QVariantMap& results, const QDBusMessage& message);
  void on_activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                    const QVariantMap& options, const QDBusMessage& message);
  void on_deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                      const QVariantMap& options, const QDBusMessage& message);

  // ShortcutsChanged (session, shortcuts): the user bound other keys.
  void on_shortcuts_changed(const QDBusMessage& message);

 private:
  enum class Step { kNone, kCreate, kList, kBind };

  // Listens for the Response of the request the token names, then calls.
  void request(Step step, const QString& method, const QList<QVariant>& arguments,
               const QString& token);
  void listen(const QString& path);
  // Stops listening for the pending request and forgets it.
  void end_request(bool close);
  void on_session(uint code, const QVariantMap& results);
  void list();
  void on_list(uint code, const QVariantMap& results);
  void bind();
  void on_bind(uint code, const QVariantMap& results);
  // Whether the shortcuts (a(sa{sv})) hold "toggle"; its trigger goes to `trigger`.
  static bool holds_toggle(const QVariant& shortcuts, QString* trigger);
  void set_state(State state);
  void set_slow(bool slow);
  void set_keys(const QString& keys);
  bool from_portal(const QDBusMessage& message) const;

  std::function<void(const HotkeyEvent&)> on_event_;
  std::function<void()> on_change_;
  std::function<void()> on_keys_;
  HotkeyNote note_;
  QDBusConnection bus_{QString()};
  Shortcut shortcut_;
  QString action_name_;
  QString owner_;  // the portal's unique bus name
  QString session_;
  Step step_ = Step::kNone;
  QString request_path_;
  QTimer patience_;  // until the fallback
  QTimer deadline_;  // until the request is given up
  State state_ = State::kIdle;
  bool slow_ = false;
  int tokens_ = 0;
  QString keys_;
};

}  // namespace zwc::qt
