/*
 * Binds one shortcut through the portal as a chain of asynchronous D-Bus calls and turns its
 * signals into hotkey events. register_shortcut finds the portal's owner, subscribes to its
 * signals and asks for a session; on_session_response stores the session and calls bind, and
 * on_bind_response records the outcome. One request is awaited at a time, and request_path_ names
 * it. After that on_activated and on_deactivated pass key presses and releases to the handler, as
 * long as session_ is set.
 */
#include "qt/portal_shortcuts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace {

// One shortcut as BindShortcuts takes it: (sa{sv}).
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};

}  // namespace

// Has to stand at global scope, hence the break between the namespaces. It lets a QVariant carry
// the type, as the arguments of BindShortcuts need.
Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// The order of the fields inside the structure makes the wire signature: first the string, then
// the map.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

// Registering the type with QtDBus takes both directions, so this operator is needed even though
// the calls here only send shortcuts.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

}  // namespace

namespace zwc::qt {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kToggleId = QStringLiteral("toggle");
constexpr int kProbeTimeoutMs = 2000;

bool wayland_session() {
  return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
         !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// The portal names request objects after the caller's unique bus name.
QString request_path(const QDBusConnection& bus, const QString& token) {
  // A unique name such as ":1.42" loses its colon and has its dot replaced, as neither may stand
  // in an object path: with the token "zwc_bind_2" the path ends in "/request/1_42/zwc_bind_2".
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The session handle arrives as a string (or, from older portals, a path).
QString session_handle(const QVariantMap& results) {
  const QVariant handle = results.value(QStringLiteral("session_handle"));
  // Tells the two forms apart by type. A result without a handle ends as an empty string, which
  // on_session_response takes as a refusal.
  if (handle.canConvert<QDBusObjectPath>()) {
    const QString path = handle.value<QDBusObjectPath>().path();
    if (!path.isEmpty()) return path;
  }
  return handle.toString();
}

}  // namespace

PortalShortcuts::PortalShortcuts(QDBusConnection bus) : bus_(std::move(bus)) {
  qDBusRegisterMetaType<PortalShortcut>();
  // QtDBus matches a slot's parameters by type name; a type nobody named yet
  // is unknown to it, and connecting Activated would fail without a word.
  qRegisterMetaType<QDBusObjectPath>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
  auto* watcher =
      new QDBusServiceWatcher(kPortal, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
          &PortalShortcuts::on_portal_gone);
}

// Reads the interface's version property merely to see whether it answers; the number itself is
// not used. The call blocks the caller, for at most kProbeTimeoutMs.
bool PortalShortcuts::wanted() {
  if (!wayland_session()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage probe = QDBusMessage::createMethodCall(
      kPortal, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  probe << kShortcuts << QStringLiteral("version");
  return bus.call(probe, QDBus::Block, kProbeTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void PortalShortcuts::set_handler(std::function<void(const HotkeyEvent&)> handler) {
  handler_ = std::move(handler);
}

// Success means that the session request is on its way, not that a shortcut is bound; state()
// shows how it went on. The shortcut is kept to be handed back in each event, while the trigger
// proposed to the portal is set in bind().
Status PortalShortcuts::register_shortcut(const Shortcut& shortcut) {
  if (!bus_.isConnected()) return Error{"no session bus"};
  shortcut_ = shortcut;
  // Signals count only from the connection that owns the portal's name now.
  const QDBusReply<QString> owner = bus_.interface()->serviceOwner(kPortal);
  if (!owner.isValid() || owner.value().isEmpty()) return Error{"no shortcuts portal"};
  owner_ = owner.value();
  // Subscribed before a session exists, so that no signal of the new session can be missed. Until
  // session_ is set, the slots drop whatever arrives.
  const bool listening =
      bus_.connect(owner_, kPath, kShortcuts, QStringLiteral("Activated"), this,
                   SLOT(on_activated(QDBusObjectPath, QString, qulonglong, QVariantMap))) &&
      bus_.connect(owner_, kPath, kShortcuts, QStringLiteral("Deactivated"), this,
                   SLOT(on_deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
  if (!listening) return Error{"cannot listen to the shortcuts portal"};
  // The counter rises with each request, so a token is not used twice by this object: the first
  // registration sends "zwc_create_1" and "zwc_session_1", and its bind follows with "zwc_bind_2".
  const QString token = QStringLiteral("zwc_create_%1").arg(++tokens_);
  const QVariantMap options{
      {QStringLiteral("handle_token"), token},
      {QStringLiteral("session_handle_token"), QStringLiteral("zwc_session_%1").arg(tokens_)}};
  set_state(QStringLiteral("creating"));
  if (!call_with_response(QStringLiteral("CreateSession"), {options}, token,
                          SLOT(on_session_response(uint, QVariantMap)))) {
    return Error{"the shortcuts portal cannot be reached"};
  }
  return {};
}

bool PortalShortcuts::call_with_response(const QString& method, const QList<QVariant>& arguments,
                                         const QString& token, const char* slot) {
  request_path_ = request_path(bus_, token);
  // Comes before the call, because the Response signal may be sent as soon as the portal has the
  // request, even ahead of the method's own reply.
  if (!bus_.connect(owner_, request_path_, kRequest, QStringLiteral("Response"), this, slot)) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPath, kShortcuts, method);
  call.setArguments(arguments);
  // The call does not block the event loop. As a child of this object the watcher dies with it, so
  // the callback cannot run on a destroyed one.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, slot, expected = request_path_](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            if (reply.isError()) {
              bus_.disconnect(owner_, expected, kRequest, QStringLiteral("Response"), this, slot);
              set_state(QStringLiteral("refused"));
              return;
            }
            // A portal that names the request otherwise answers there.
            const QString actual = reply.value().path();
            // The second test leaves a later request alone: if the session's Response came first,
            // bind() has already moved request_path_ on, and overwriting it would lose the bind's
            // answer.
            if (actual != expected && expected == request_path_) {
              bus_.disconnect(owner_, expected, kRequest, QStringLiteral("Response"), this, slot);
              request_path_ = actual;
              bus_.connect(owner_, actual, kRequest, QStringLiteral("Response"), this, slot);
            }
          });
  return true;
}

void PortalShortcuts::on_session_response(uint code, const QVariantMap& results) {
  // A request answers once, so the subscription ends here. This must come before bind(), which
  // puts a new path into request_path_.
  bus_.disconnect(owner_, request_path_, kRequest, QStringLiteral("Response"), this,
                  SLOT(on_session_response(uint, QVariantMap)));
  // Code 0 is success; any other code means that the user cancelled or the request ended
  // otherwise, and its results are not read.
  session_ = code == 0 ? session_handle(results) : QString();
  if (session_.isEmpty()) {
    set_state(QStringLiteral("refused"));
    return;
  }
  bind();
}

// Needs session_ to be set. The trigger is a preference: the desktop or the user may assign
// another combination, and the signals then come for that one.
void PortalShortcuts::bind() {
  const PortalShortcut toggle{
      kToggleId,
      {{QStringLiteral("description"), QStringLiteral("Show / hide widget")},
       {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+SHIFT+w")}}};
  const QString token = QStringLiteral("zwc_bind_%1").arg(++tokens_);
  const QVariantMap options{{QStringLiteral("handle_token"), token}};
  set_state(QStringLiteral("binding"));
  call_with_response(QStringLiteral("BindShortcuts"),
                     {QVariant::fromValue(QDBusObjectPath(session_)),
                      QVariant::fromValue(QList<PortalShortcut>{toggle}), QString(), options},
                     token, SLOT(on_bind_response(uint, QVariantMap)));
}

void PortalShortcuts::on_bind_response(uint code, const QVariantMap&) {
  bus_.disconnect(owner_, request_path_, kRequest, QStringLiteral("Response"), this,
                  SLOT(on_bind_response(uint, QVariantMap)));
  set_state(code == 0 ? QStringLiteral("bound") : QStringLiteral("refused"));
}

void PortalShortcuts::on_activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                   const QVariantMap&) {
  // The signal is sent from the portal's shared object, so the session and the id decide whether
  // it is ours. The empty check keeps signals out before a session exists and after the portal has
  // gone.
  if (session_.isEmpty() || session.path() != session_ || id != kToggleId) return;
  if (handler_) handler_({shortcut_, KeyState::kPressed});
}

void PortalShortcuts::on_deactivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                     const QVariantMap&) {
  if (session_.isEmpty() || session.path() != session_ || id != kToggleId) return;
  if (handler_) handler_({shortcut_, KeyState::kReleased});
}

// With session_ empty, activations of the old portal that are still queued are dropped too.
void PortalShortcuts::on_portal_gone() {
  // Its sessions died with it; a later owner of the name knows nothing of ours.
  session_.clear();
  owner_.clear();
  set_state(QStringLiteral("gone"));
}

void PortalShortcuts::set_state(const QString& state) { state_ = state; }

}  // namespace zwc::qt
