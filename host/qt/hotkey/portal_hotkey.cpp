/*
 * Obtains the shortcut from the desktop portal in up to three steps: create a session, list what
 * it already holds, and bind only if the toggle is not there. Each step goes out through
 * request(), and its answer comes back as a signal to on_response(), which hands it to the step's
 * handler; that starts the next step or sets a final state. One request is pending at a time,
 * described by step_ and request_path_. Press signals count only in kBound, and only for session_
 * and from owner_.
 */
#include "qt/hotkey/portal_hotkey.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

#include "freedesktop/shortcut_keys.h"
#include "qt/dbus/shortcut_types.h"

namespace zwc::qt {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kToggleId = QStringLiteral("toggle");
// Shared so that each disconnect names exactly the slot that was connected.
const char* const kResponseSlot = SLOT(on_response(uint, QVariantMap, QDBusMessage));
// Creating a session and listing what is bound involve no user; a bind may
// wait for the user's answer in a dialog, and is given up much later.
constexpr int kPatienceMs = 10000;
constexpr int kBindDeadlineMs = 5 * 60 * 1000;

// The portal names request objects after the caller's unique bus name.
QString request_path(const QDBusConnection& bus, const QString& token) {
  // For the bus name :1.42 and the token zwc_create_1 the colon is cut off and the dot replaced,
  // giving /org/freedesktop/portal/desktop/request/1_42/zwc_create_1.
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The session handle arrives as a string (or, from older portals, a path).
QString session_handle(const QVariantMap& results) {
  const QVariant handle = results.value(QStringLiteral("session_handle"));
  if (handle.canConvert<QDBusObjectPath>()) {
    const QString path = handle.value<QDBusObjectPath>().path();
    if (!path.isEmpty()) return path;
  }
  // A missing handle gives an empty string, which on_session() treats as a failure.
  return handle.toString();
}

}  // namespace

PortalHotkey::PortalHotkey(std::function<void(const HotkeyEvent&)> on_event,
                           std::function<void()> on_change, std::function<void()> on_keys,
                           HotkeyNote note)
    : on_event_(std::move(on_event)),
      on_change_(std::move(on_change)),
      on_keys_(std::move(on_keys)),
      note_(std::move(note)) {
  register_shortcut_types();
  // QtDBus matches a slot's parameters by type name; a type nobody named yet
  // is unknown to it, and connecting Activated would fail without a word.
  qRegisterMetaType<QDBusObjectPath>();
  patience_.setSingleShot(true);
  deadline_.setSingleShot(true);
  patience_.setInterval(kPatienceMs);
  // Running out of patience does not end the request. It only marks the portal as slow, which lets
  // DesktopHotkey put up the X grab while the answer is still awaited.
  connect(&patience_, &QTimer::timeout, this, [this] { set_slow(true); });
  connect(&deadline_, &QTimer::timeout, this, [this] {
    note_(true, "the shortcuts portal did not answer; the hotkey falls back to an X grab");
    // The request is withdrawn before the state changes, so a late answer finds no pending step
    // and is ignored.
    end_request(true);
    set_state(State::kUnavailable);
  });
}

PortalHotkey::~PortalHotkey() { stop(); }

QString PortalHotkey::service_name() { return kPortal; }

void PortalHotkey::start(QDBusConnection bus, const Shortcut& shortcut) {
  stop();
  bus_ = std::move(bus);
  shortcut_ = shortcut;
  // Signals count only from the connection that owns the portal's name now.
  const QDBusReply<QString> owner =
      bus_.isConnected() ? bus_.interface()->serviceOwner(kPortal) : QDBusReply<QString>();
  if (!owner.isValid() || owner.value().isEmpty()) {
    set_state(State::kUnavailable);
    return;
  }
  // Set before connecting, since the signals below are matched on this unique name and stop()
  // undoes them only when it is not empty.
  owner_ = owner.value();
  // All three signals are connected before a session exists, so no early press or change is
  // missed. If one fails, the portal counts as unavailable rather than half working.
  const bool listening =
      bus_.connect(
          owner_, kPath, kShortcuts, QStringLiteral("Activated"), this,
          SLOT(on_activated(QDBusObjectPath, QString, qulonglong, QVariantMap, QDBusMessage))) &&
      bus_.connect(
          owner_, kPath, kShortcuts, QStringLiteral("Deactivated"), this,
          SLOT(on_deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap, QDBusMessage))) &&
      bus_.connect(owner_, kPath, kShortcuts, QStringLiteral("ShortcutsChanged"), this,
                   SLOT(on_shortcuts_changed(QDBusMessage)));
  if (!listening) {
    set_state(State::kUnavailable);
    return;
  }
  // The counter goes up with every request, so a first run uses zwc_create_1, zwc_list_2 and
  // zwc_bind_3. Request paths therefore do not repeat within this object, and request() relies on
  // that to recognise an outdated reply.
  const QString token = QStringLiteral("zwc_create_%1").arg(++tokens_);
  const QVariantMap options{
      {QStringLiteral("handle_token"), token},
      {QStringLiteral("session_handle_token"), QStringLiteral("zwc_session_%1").arg(tokens_)}};
  request(Step::kCreate, QStringLiteral("CreateSession"), {options}, token);
}

void PortalHotkey::stop() {
  // Comes first because dropping the pending request still needs owner_ for its disconnect.
  end_request(true);
  if (!owner_.isEmpty()) {
    bus_.disconnect(
        owner_, kPath, kShortcuts, QStringLiteral("Activated"), this,
        SLOT(on_activated(QDBusObjectPath, QString, qulonglong, QVariantMap, QDBusMessage)));
    bus_.disconnect(
        owner_, kPath, kShortcuts, QStringLiteral("Deactivated"), this,
        SLOT(on_deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap, QDBusMessage)));
    bus_.disconnect(owner_, kPath, kShortcuts, QStringLiteral("ShortcutsChanged"), this,
                    SLOT(on_shortcuts_changed(QDBusMessage)));
    // The portal unbinds the session's shortcuts when it closes; a portal
    // that has gone took its sessions with it.
    if (!session_.isEmpty() && bus_.isConnected()) {
      bus_.asyncCall(
          QDBusMessage::createMethodCall(kPortal, session_, kSession, QStringLiteral("Close")));
    }
  }
  owner_.clear();
  session_.clear();
  // State and slowness are set directly, without on_change_: stopping is the caller's own
  // decision, and a report would only make DesktopHotkey choose again.
  state_ = State::kIdle;
  slow_ = false;
}

void PortalHotkey::request(Step step, const QString& method, const QList<QVariant>& arguments,
                           const QString& token) {
  end_request(false);
  step_ = step;
  // Listening starts at the predicted path before the call is sent, because the Response signal
  // may arrive ahead of the call's own reply.
  listen(request_path(bus_, token));
  patience_.start();
  // Creating and listing are given up after 10 seconds, a bind after 300. A bind is thus marked
  // slow at 10 seconds and can go on waiting for the user for nearly five minutes more.
  deadline_.start(step == Step::kBind ? kBindDeadlineMs : kPatienceMs);
  set_slow(false);
  set_state(State::kWorking);
  QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPath, kShortcuts, method);
  call.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, step, expected = request_path_](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            // Answered already, given up, or another request since.
            if (step_ != step || request_path_ != expected) return;
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            // The call itself failed, so there is no request to close. kUnavailable then brings in
            // the X grab through on_change_.
            if (reply.isError()) {
              // GNOME's portal, for one, has no GlobalShortcuts.
              end_request(false);
              set_state(State::kUnavailable);
              return;
            }
            // A portal that names the request otherwise answers there.
            const QString actual = reply.value().path();
            if (actual != expected) listen(actual);
          });
}

// Moves the one Response subscription to another path; the old one is dropped first, so answers to
// an earlier request no longer arrive.
void PortalHotkey::listen(const QString& path) {
  if (!request_path_.isEmpty()) {
    bus_.disconnect(owner_, request_path_, kRequest, QStringLiteral("Response"), this,
                    kResponseSlot);
  }
  request_path_ = path;
  bus_.connect(owner_, request_path_, kRequest, QStringLiteral("Response"), this, kResponseSlot);
}

// Ends the waiting in one of two ways: with close the portal is asked to withdraw a request that
// was given up; without it the request is merely forgotten, because it was answered or failed.
void PortalHotkey::end_request(bool close) {
  patience_.stop();
  deadline_.stop();
  if (request_path_.isEmpty()) {
    step_ = Step::kNone;
    return;
  }
  bus_.disconnect(owner_, request_path_, kRequest, QStringLiteral("Response"), this, kResponseSlot);
  // A request given up is withdrawn, with any dialog it opened.
  if (close && bus_.isConnected()) {
    bus_.asyncCall(
        QDBusMessage::createMethodCall(kPortal, request_path_, kRequest, QStringLiteral("Close")));
  }
  request_path_.clear();
  step_ = Step::kNone;
}

void PortalHotkey::on_response(uint code, const QVariantMap& results, const QDBusMessage& message) {
  // Only the first answer to the pending request counts.
  if (step_ == Step::kNone || message.path() != request_path_ || !from_portal(message)) return;
  // Copied because end_request() resets step_, and because the handler called below may already
  // start the next request.
  const Step step = step_;
  end_request(false);
  set_slow(false);
  switch (step) {
    case Step::kCreate:
      on_session(code, results);
      break;
    case Step::kList:
      on_list(code, results);
      break;
    case Step::kBind:
      on_bind(code, results);
      break;
    case Step::kNone:
      break;
  }
}

void PortalHotkey::on_session(uint code, const QVariantMap& results) {
  // Code 0 is success and 1 a cancellation by the user. Only 1 leads to kRefused, where no X grab
  // stands in; other codes, and a success without a handle, give kUnavailable.
  session_ = code == 0 ? session_handle(results) : QString();
  if (session_.isEmpty()) {
    set_state(code == 1 ? State::kRefused : State::kUnavailable);
    return;
  }
  list();
}

void PortalHotkey::list() {
  const QString token = QStringLiteral("zwc_list_%1").arg(++tokens_);
  request(Step::kList, QStringLiteral("ListShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)),
           QVariantMap{{QStringLiteral("handle_token"), token}}},
          token);
}

// A failed listing is not an error here: it leads to bind(), just like a list without the toggle.
void PortalHotkey::on_list(uint code, const QVariantMap& results) {
  QString trigger;
  // Bound at an earlier start: asking again would show the user a dialog.
  if (code == 0 && holds_toggle(results.value(QStringLiteral("shortcuts")), &trigger)) {
    note_(false, "hotkey kept by the shortcuts portal: " + trigger.toStdString());
    // The keys are stored before the state, so whoever hears of kBound finds them ready.
    set_keys(trigger);
    set_state(State::kBound);
    return;
  }
  bind();
}

// The trigger sent is only a preference. The one in force comes back in the answer as
// trigger_description, which may differ if the user or the desktop picked another.
void PortalHotkey::bind() {
  const PortalShortcut toggle{
      kToggleId,
      {{QStringLiteral("description"), action_name_},
       {QStringLiteral("preferred_trigger"), QString::fromStdString(portal_trigger(shortcut_))}}};
  const QString token = QStringLiteral("zwc_bind_%1").arg(++tokens_);
  request(Step::kBind, QStringLiteral("BindShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)),
           QVariant::fromValue(QList<PortalShortcut>{toggle}), QString(),
           QVariantMap{{QStringLiteral("handle_token"), token}}},
          token);
}

void PortalHotkey::on_bind(uint code, const QVariantMap& results) {
  // A refusal by the user ends here without a fallback, unlike the failure below.
  if (code == 1) {
    note_(true, "the shortcuts portal refused the hotkey");
    set_state(State::kRefused);
    return;
  }
  QString trigger;
  if (code != 0 || !holds_toggle(results.value(QStringLiteral("shortcuts")), &trigger)) {
    // Some portals answer 0 and bind nothing.
    note_(true, "the shortcuts portal bound nothing; the hotkey falls back to an X grab");
    set_state(State::kUnavailable);
    return;
  }
  note_(false, "hotkey bound by the shortcuts portal: " + trigger.toStdString());
  set_keys(trigger);
  set_state(State::kBound);
}

// The trigger is written only when the toggle is found. A portal that gives no description still
// yields true, with an empty text.
bool PortalHotkey::holds_toggle(const QVariant& shortcuts, QString* trigger) {
  if (!shortcuts.canConvert<QDBusArgument>()) return false;
  QList<PortalShortcut> list;
  shortcuts.value<QDBusArgument>() >> list;
  for (const PortalShortcut& shortcut : list) {
    if (shortcut.id != kToggleId) continue;
    *trigger = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
    return true;
  }
  return false;
}

bool PortalHotkey::from_portal(const QDBusMessage& message) const {
  // The sender of a signal is a unique bus name, so it is compared with the owner found at
  // start(), not with the portal's well-known name.
  return !owner_.isEmpty() && message.service() == owner_;
}

void PortalHotkey::on_activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                const QVariantMap&, const QDBusMessage& message) {
  // A portal session is told apart by its path, so a signal left over from an earlier session does
  // not pass. The event carries the shortcut asked for, not the trigger the portal chose.
  if (state_ != State::kBound || session.path() != session_ || id != kToggleId) return;
  if (from_portal(message) && on_event_) on_event_({shortcut_, KeyState::kPressed});
}

void PortalHotkey::on_deactivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                  const QVariantMap&, const QDBusMessage& message) {
  if (state_ != State::kBound || session.path() != session_ || id != kToggleId) return;
  if (from_portal(message) && on_event_) on_event_({shortcut_, KeyState::kReleased});
}

void PortalHotkey::on_shortcuts_changed(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // The arguments are unpacked by hand here, so their number is checked before at() is used.
  if (state_ != State::kBound || !from_portal(message) || args.size() < 2) return;
  if (args.at(0).value<QDBusObjectPath>().path() != session_) return;
  QString trigger;
  // A list without the toggle leaves the last known keys in place.
  if (holds_toggle(args.at(1), &trigger)) set_keys(trigger);
}

void PortalHotkey::set_keys(const QString& keys) {
  if (keys == keys_) return;
  keys_ = keys;
  if (on_keys_) on_keys_();
}

void PortalHotkey::set_state(State state) {
  if (state_ == state) return;
  state_ = state;
  // state_ is stored first, so both reports show the new state. When the deadline ends a slow
  // request, on_change_ runs twice; DesktopHotkey queues both, and the second choose() finds
  // nothing left to switch.
  if (state != State::kWorking) set_slow(false);
  if (on_change_) on_change_();
}

void PortalHotkey::set_slow(bool slow) {
  if (slow_ == slow) return;
  slow_ = slow;
  if (on_change_) on_change_();
}

}  // namespace zwc::qt
