/*
 * Registers one action with KDE's shortcut service over D-Bus and turns the service's signals into
 * hotkey events. start() looks up the service's current owner and sends its calls without waiting;
 * one reply brings the keys in force, another the object path on which presses are announced. A
 * non-empty owner_ means the helper is running: signals and late replies are checked against it,
 * and stop() clears it. Changed keys pass through set_keys(), which tells the listener.
 */
#include "qt/hotkey/kglobalaccel_hotkey.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QKeySequence>

#include "qt/dbus/shortcut_types.h"

namespace zwc::qt {

namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kComponent = QStringLiteral(ZWC_APP_ID);
// Together with kComponent this identifies the action in calls and in signals. Changing either one
// would register a different action, without the keys the user chose for this one.
const QString kAction = QStringLiteral("toggle");
// The service's flags for setShortcutKeys.
constexpr uint kSetPresent = 2;
constexpr uint kIsDefault = 1;
// Also bounds the blocking call in on_keys_in_force(), which can hold up the calling thread for
// these three seconds.
constexpr int kCallTimeoutMs = 3000;

// The key is W and the shortcut supplies only the modifiers, combined into one integer as Qt does
// it: Ctrl+Alt+Shift gives 0x04000000 | 0x08000000 | 0x02000000 | 0x57 = 0x0E000057.
int qt_key(const Shortcut& shortcut) {
  int key = Qt::Key_W;
  if (shortcut.modifiers & kModControl) key |= Qt::ControlModifier;
  if (shortcut.modifiers & kModAlt) key |= Qt::AltModifier;
  if (shortcut.modifiers & kModShift) key |= Qt::ShiftModifier;
  if (shortcut.modifiers & kModSuper) key |= Qt::MetaModifier;
  return key;
}

// A Qt key sequence has room for four key presses, so each single key is followed by three zeros.
QVariant sequences(const QList<int>& keys) {
  QList<KeySequenceArg> list;
  for (int key : keys) list.append({{key, 0, 0, 0}});
  return QVariant::fromValue(list);
}

// The key sequences of an a(ai) value, as text ("Ctrl+Alt+Shift+W").
QStringList sequence_texts(const QVariant& value) {
  QStringList texts;
  // A value that is not a raw D-Bus argument, as in a reply of another shape, gives an empty list,
  // which callers read as no key.
  if (!value.canConvert<QDBusArgument>()) return texts;
  QList<KeySequenceArg> list;
  value.value<QDBusArgument>() >> list;
  for (const KeySequenceArg& sequence : list) {
    const QList<int>& k = sequence.keys;
    // value() gives 0 for a missing position, so a sequence with fewer than four keys is fine. One
    // made of zeros is empty and is left out.
    const QKeySequence keys(k.value(0), k.value(1), k.value(2), k.value(3));
    if (!keys.isEmpty()) texts.append(keys.toString(QKeySequence::PortableText));
  }
  return texts;
}

}  // namespace

KglobalaccelHotkey::KglobalaccelHotkey(std::function<void(const HotkeyEvent&)> on_event,
                                       std::function<void()> on_keys, HotkeyNote note)
    : on_event_(std::move(on_event)), on_keys_(std::move(on_keys)), note_(std::move(note)) {
  // QtDBus can only send and read the key sequence types once they are registered, so this comes
  // before any call.
  register_shortcut_types();
}

KglobalaccelHotkey::~KglobalaccelHotkey() { stop(); }

QString KglobalaccelHotkey::service_name() { return kService; }

// componentUnique, actionUnique, componentFriendly, actionFriendly.
QStringList KglobalaccelHotkey::action_id() const {
  return {kComponent, kAction, QStringLiteral(ZWC_PRODUCT_NAME), action_name_};
}

void KglobalaccelHotkey::set_action_name(const QString& name) {
  if (name == action_name_) return;
  action_name_ = name;
  // The service keeps the action and its keys and takes the new friendly
  // name, as it does when a KDE application starts in another language.
  if (!owner_.isEmpty()) bus_.asyncCall(call(QStringLiteral("doRegister"), {action_id()}));
}

QDBusMessage KglobalaccelHotkey::call(const QString& method,
                                      const QList<QVariant>& arguments) const {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  message.setArguments(arguments);
  return message;
}

// Stopping first makes this a restart as well. When the service has no owner the helper stays
// stopped, with owner_ empty, and later signals are ignored.
void KglobalaccelHotkey::start(QDBusConnection bus, const Shortcut& shortcut) {
  stop();
  bus_ = std::move(bus);
  shortcut_ = shortcut;
  const QDBusReply<QString> owner =
      bus_.isConnected() ? bus_.interface()->serviceOwner(kService) : QDBusReply<QString>();
  if (!owner.isValid() || owner.value().isEmpty()) return;
  owner_ = owner.value();
  // Set directly rather than through set_keys(), so on_keys_ is not called;
  // DesktopHotkey::choose() announces the keys itself after start().
  keys_ = QKeySequence(qt_key(shortcut_)).toString(QKeySequence::PortableText);
  // Connected before the calls go out, so a change made during registration is heard. The match is
  // on the owner's unique name, not on the well-known one.
  bus_.connect(owner_, kPath, kInterface, QStringLiteral("yourShortcutsChanged"), this,
               SLOT(on_keys_changed(QDBusMessage)));
  const QList<int> keys{qt_key(shortcut_)};
  // One connection delivers its calls in order: the action exists before its
  // keys are set, and its default before the keys in force are asked for.
  bus_.asyncCall(call(QStringLiteral("doRegister"), {action_id()}));
  bus_.asyncCall(
      call(QStringLiteral("setShortcutKeys"), {action_id(), sequences(keys), kIsDefault}));
  // Without NoAutoloading the service answers with the keys it keeps for the
  // action (the user's choice) and sets the ones given only for a new one.
  auto* set = new QDBusPendingCallWatcher(
      bus_.asyncCall(
          call(QStringLiteral("setShortcutKeys"), {action_id(), sequences(keys), kSetPresent}),
          kCallTimeoutMs),
      this);
  connect(set, &QDBusPendingCallWatcher::finished, this,
          [this, owner = owner_](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusMessage reply = done->reply();
            // The owner was copied when the call was sent. After stop() owner_ is empty, and after
            // a restart with a new owner it differs, so an outdated answer is dropped.
            if (owner != owner_) return;
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
              note_(true, "KDE's global shortcut service refused the hotkey: " +
                              reply.errorMessage().toStdString());
              return;
            }
            on_keys_in_force(reply.arguments().constFirst());
          });
  // Presses are announced on the component's own object, whose path the service has to tell. The
  // call follows doRegister on the same connection, so the component exists by then.
  auto* component = new QDBusPendingCallWatcher(
      bus_.asyncCall(call(QStringLiteral("getComponent"), {kComponent}), kCallTimeoutMs), this);
  connect(component, &QDBusPendingCallWatcher::finished, this,
          [this, owner = owner_](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            if (owner != owner_ || reply.isError()) return;
            listen_to_component(reply.value().path());
          });
}

void KglobalaccelHotkey::listen_to_component(const QString& path) {
  // Kept because stop() needs the same path to undo the two connections.
  component_path_ = path;
  bus_.connect(owner_, path, kComponentInterface, QStringLiteral("globalShortcutPressed"), this,
               SLOT(on_pressed(QDBusMessage)));
  bus_.connect(owner_, path, kComponentInterface, QStringLiteral("globalShortcutReleased"), this,
               SLOT(on_released(QDBusMessage)));
  note_(false, "listening for presses at " + path.toStdString());
}

// Only the first key is kept and compared; an empty list gives an empty string. If the user adds a
// second key behind Ctrl+Alt+Shift+W, on_keys_ is not called.
void KglobalaccelHotkey::set_keys(const QStringList& keys) {
  const QString first = keys.value(0);
  if (first == keys_) return;
  keys_ = first;
  if (on_keys_) on_keys_();
}

void KglobalaccelHotkey::on_keys_in_force(const QVariant& value) {
  const QStringList keys = sequence_texts(value);
  set_keys(keys);
  if (!keys.isEmpty()) {
    note_(false, "hotkey registered with KDE's global shortcut service: " +
                     keys.join(QStringLiteral(", ")).toStdString());
    return;
  }
  // No key: another program holds the default, or the user removed the key.
  const QString wanted = QKeySequence(qt_key(shortcut_)).toString(QKeySequence::PortableText);
  // This waits for the answer, but only in the rare case without a key, and only to choose the
  // wording of the note.
  const QDBusMessage available = bus_.call(
      call(QStringLiteral("globalShortcutAvailable"),
           {QVariant::fromValue(KeySequenceArg{{qt_key(shortcut_), 0, 0, 0}}), kComponent}),
      QDBus::Block, kCallTimeoutMs);
  // The key counts as taken only when the service clearly says it is not available. A failed or
  // empty answer leads to the other message.
  const bool taken = available.type() == QDBusMessage::ReplyMessage &&
                     !available.arguments().isEmpty() && !available.arguments().first().toBool();
  note_(true, taken
                  ? wanted.toStdString() +
                        " is held by another program; the widget has no hotkey until one is chosen "
                        "for it in System Settings > Shortcuts"
                  : "no key is set for the widget's hotkey in System Settings > Shortcuts");
}

// Can be called repeatedly: an empty owner_ means there is nothing to undo. owner_ and
// component_path_ are cleared last because each disconnect must name the same sender and path as
// its connect. keys_ keeps its last value.
void KglobalaccelHotkey::stop() {
  if (owner_.isEmpty()) return;
  bus_.disconnect(owner_, kPath, kInterface, QStringLiteral("yourShortcutsChanged"), this,
                  SLOT(on_keys_changed(QDBusMessage)));
  if (!component_path_.isEmpty()) {
    bus_.disconnect(owner_, component_path_, kComponentInterface,
                    QStringLiteral("globalShortcutPressed"), this, SLOT(on_pressed(QDBusMessage)));
    bus_.disconnect(owner_, component_path_, kComponentInterface,
                    QStringLiteral("globalShortcutReleased"), this,
                    SLOT(on_released(QDBusMessage)));
  }
  // The key stays the widget's in the service's settings, free for others
  // while the widget does not run.
  if (bus_.isConnected()) bus_.asyncCall(call(QStringLiteral("setInactive"), {action_id()}));
  owner_.clear();
  component_path_.clear();
}

// A signal counts when it comes from the current owner and names our component and action. The
// size is checked before at(), which must not go past the end of the list.
bool KglobalaccelHotkey::ours(const QDBusMessage& message) const {
  const QList<QVariant> args = message.arguments();
  return !owner_.isEmpty() && message.service() == owner_ && args.size() >= 2 &&
         args.at(0).toString() == kComponent && args.at(1).toString() == kAction;
}

void KglobalaccelHotkey::deliver(const QDBusMessage& message, KeyState state) {
  // The event carries the shortcut asked for at start(), even when the user has since chosen
  // another key.
  if (ours(message) && on_event_) on_event_({shortcut_, state});
}

void KglobalaccelHotkey::on_pressed(const QDBusMessage& message) {
  deliver(message, KeyState::kPressed);
}

void KglobalaccelHotkey::on_released(const QDBusMessage& message) {
  deliver(message, KeyState::kReleased);
}

void KglobalaccelHotkey::on_keys_changed(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // The signal can concern another program's action, so both the sender and the action's two
  // unique names are checked. value() lets a short id simply fail to match.
  if (owner_.isEmpty() || message.service() != owner_ || args.size() < 2) return;
  const QStringList id = args.at(0).toStringList();
  if (id.value(0) != kComponent || id.value(1) != kAction) return;
  // The service grabs the new keys itself; the widget only hears presses.
  const QStringList keys = sequence_texts(args.at(1));
  set_keys(keys);
  note_(false,
        "hotkey changed in KDE's global shortcut service: " +
            (keys.isEmpty() ? std::string("none") : keys.join(QStringLiteral(", ")).toStdString()));
}

}  // namespace zwc::qt
