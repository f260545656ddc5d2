/*
 * Keeps the shortcut with one of three helpers and passes their events to the owner through
 * deliver(). The decision is made in choose(), which runs on registration, on a bus reconnection,
 * on a change of a watched service's owner and, queued, on the portal's own changes. It compares
 * what the bus offers now with service_ and x11_grabbed_, so running it again without a change
 * starts nothing twice. Until register_shortcut() has set registered_, it returns at once.
 */
#include "qt/hotkey/desktop_hotkey.h"

#include <QDBusConnectionInterface>

#include "qt/dbus/session_bus.h"

namespace zwc::qt {

namespace {

bool wayland_session() {
  return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
         !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// Asks the bus daemon and waits for the answer. A lost connection or a failed call counts as no
// owner, so choose() moves on to the next service.
bool has_owner(const QDBusConnection& bus, const QString& name) {
  if (!bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
  return reply.isValid() && reply.value();
}

}  // namespace

DesktopHotkey::DesktopHotkey(HotkeyNote note)
    : note_(std::move(note)), wayland_(wayland_session()) {
  const auto on_event = [this](const HotkeyEvent& event) { deliver(event); };
  const auto on_keys = [this] { keys_may_have_changed(); };
  kde_ = std::make_unique<KglobalaccelHotkey>(on_event, on_keys, note_);
  // The portal reports a change from inside start(), which choose() itself calls. Queueing the
  // call lets the running choose() finish before the next one begins.
  portal_ = std::make_unique<PortalHotkey>(
      on_event,
      [this] { QMetaObject::invokeMethod(this, &DesktopHotkey::choose, Qt::QueuedConnection); },
      on_keys, note_);
  x11_ = std::make_unique<X11Hotkey>();
  x11_->set_handler(on_event);
  connect(&SessionBus::instance(), &SessionBus::reconnected, this, [this] {
    // The services forgot the old connection's registrations.
    service_ = Service::kNone;
    // The watcher belongs to the old connection, so it is rebuilt first; an owner that appears
    // while choose() is deciding then still brings a signal.
    watch();
    choose();
  });
  watch();
}

DesktopHotkey::~DesktopHotkey() {
  kde_->stop();
  portal_->stop();
  x11_->unregister_shortcut();
}

// Both helpers get the name whichever is in use, since a later choose() may switch to the other
// one.
void DesktopHotkey::set_action_name(const std::string& name) {
  const QString text = QString::fromStdString(name);
  kde_->set_action_name(text);
  portal_->set_action_name(text);
}

void DesktopHotkey::set_handler(std::function<void(const HotkeyEvent&)> handler) {
  handler_ = std::move(handler);
}

void DesktopHotkey::deliver(const HotkeyEvent& event) {
  if (handler_) handler_(event);
}

void DesktopHotkey::set_keys_handler(std::function<void()> handler) {
  keys_handler_ = std::move(handler);
}

void DesktopHotkey::keys_may_have_changed() {
  if (keys_handler_) keys_handler_();
}

std::string DesktopHotkey::keys() const {
  switch (service_) {
    case Service::kKde:
      return kde_->keys().toStdString();
    case Service::kPortal:
      // The portal's keys count only once it is bound. While it works, and after a refusal or a
      // failure, the answer comes from the X helper below.
      if (portal_->state() == PortalHotkey::State::kBound) return portal_->keys().toStdString();
      break;
    default:
      break;
  }
  // The X grab, standing in or on its own; before any service, the keys it is to get.
  return x11_->keys();
}

void DesktopHotkey::watch() {
  const QDBusConnection bus = SessionBus::instance().connection();
  watcher_.reset();
  if (!bus.isConnected()) return;
  watcher_ = std::make_unique<QDBusServiceWatcher>(KglobalaccelHotkey::service_name(), bus,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
  // The portal is followed only on Wayland, because choose() does not consider it elsewhere.
  if (wayland_) watcher_->addWatchedService(PortalHotkey::service_name());
  connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString& name, const QString&, const QString& owner) {
            on_owner_changed(name, owner);
          });
}

Status DesktopHotkey::register_shortcut(const Shortcut& shortcut) {
  shortcut_ = shortcut;
  registered_ = true;
  // Forgetting the service makes choose() start KDE's service or the portal again with the new
  // shortcut, even when that service was already in use.
  service_ = Service::kNone;
  choose();
  // Only the X grab has a result by now. KDE's service and the portal answer later, so success
  // there means no more than that the request is on its way.
  if (service_ == Service::kX11 && !x11_grabbed_) {
    return Error{"another program holds the shortcut"};
  }
  return {};
}

bool DesktopHotkey::reaches_everywhere() const {
  switch (service_) {
    case Service::kKde:
      return true;
    case Service::kPortal:
      // A refusal or a failed binding leaves the X grab standing in.
      return portal_->state() != PortalHotkey::State::kUnavailable &&
             portal_->state() != PortalHotkey::State::kRefused;
    case Service::kX11:
      return x11_grabbed_ && !wayland_;
    default:
      return false;
  }
}

// A replaced owner, say :1.20 followed by :1.45, still leaves the name owned. Without the reset to
// kNone, choose() would find its service already in use and not register with the newcomer. A
// change of a service not in use goes straight to choose(), so KDE's service appearing late takes
// over from the portal.
void DesktopHotkey::on_owner_changed(const QString& name, const QString&) {
  if (!registered_) return;
  // A new owner knows nothing of the widget; a gone one took its binding.
  if (name == KglobalaccelHotkey::service_name() && service_ == Service::kKde) {
    kde_->stop();
    service_ = Service::kNone;
  }
  if (name == PortalHotkey::service_name() && service_ == Service::kPortal) {
    portal_->stop();
    service_ = Service::kNone;
  }
  choose();
}

void DesktopHotkey::choose() {
  if (!registered_) return;
  const QDBusConnection bus = SessionBus::instance().connection();
  if (has_owner(bus, KglobalaccelHotkey::service_name())) {
    if (service_ != Service::kKde) {
      // The portal and the X grab let go before KDE's service starts, since X refuses a second
      // client's grab of the same key.
      portal_->stop();
      use_x11(false);
      service_ = Service::kKde;
      kde_->start(bus, shortcut_);
      keys_may_have_changed();
    }
    return;
  }
  if (service_ == Service::kKde) kde_->stop();
  if (wayland_ && has_owner(bus, PortalHotkey::service_name())) {
    if (service_ != Service::kPortal) {
      service_ = Service::kPortal;
      portal_->start(bus, shortcut_);
    }
    // The X grab stands in until the portal has answered, and for good when
    // it cannot bind; a user's refusal is respected.
    using State = PortalHotkey::State;
    // A bind that waits for the user goes like this: kWorking gives no grab; once the portal is
    // slow() its change runs choose() again and the grab goes up; kBound takes it down again.
    // kRefused matches neither condition, so no grab is made.
    const State state = portal_->state();
    use_x11(state == State::kUnavailable || (state == State::kWorking && portal_->slow()));
    keys_may_have_changed();
    return;
  }
  if (service_ == Service::kPortal) portal_->stop();
  // Set before use_x11(), which reads service_ to decide whether a failed grab is worth a note.
  service_ = Service::kX11;
  use_x11(true);
  keys_may_have_changed();
}

// Does nothing when the grab is already as wanted. A failed grab leaves x11_grabbed_ false, so a
// later choose() that wants the grab tries again.
void DesktopHotkey::use_x11(bool on) {
  if (on == x11_grabbed_) return;
  if (!on) {
    x11_->unregister_shortcut();
    x11_grabbed_ = false;
    note_(false, "the X grab is let go");
    return;
  }
  x11_grabbed_ = x11_->register_shortcut(shortcut_).ok();
  if (x11_grabbed_) {
    note_(false, "the hotkey uses an X grab");
  } else if (service_ != Service::kX11) {
    note_(true, "the X grab of the hotkey failed: another program holds it");
  }
}

}  // namespace zwc::qt
