/*
 * Puts the tray item and its menu on the bus and keeps them known to the watcher. start exports
 * both objects, claims a service name and then registers it asynchronously; a refused call, or an
 * accepted one whose item is missing from the watcher's list, leads to another attempt within one
 * shared count. The setters pass changes on to the exported objects and do nothing while there are
 * none.
 */
#include "qt/tray/sni/sni_tray.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QStringList>
#include <QTimer>

#include "freedesktop/status_notifier_model.h"

namespace zwc::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kGnomeShell = QStringLiteral("org.gnome.Shell");
// Panels pick the size nearest to what they draw: Plasma's 16 and 22 and
// their doubles on a 2x screen, 24 and 32 elsewhere.
constexpr int kIconSizes[] = {16, 22, 24, 32, 44, 48, 64};
constexpr int kRegisterAttempts = 10;
constexpr int kRegisterRetryMs = 1000;
// A shell's watcher may take a registration and still drop the item, when it could not read the
// item's properties in time (the widget's first seconds, while the web engine starts, are busy):
// this long after an accepted registration the watcher's list is read, and an item it does not
// hold is registered again.
constexpr int kListedCheckMs = 3000;

constexpr QDBusConnection::RegisterOptions kExport = QDBusConnection::ExportAllSlots |
                                                     QDBusConnection::ExportAllProperties |
                                                     QDBusConnection::ExportAllSignals;

// Scales to fit a square of the given size and keeps the aspect ratio, so a 64×32 image at size 16
// becomes 16×8. That is why the width and height returned come from the scaled image and not from
// the size.
SniPixmap pixmap(const QImage& source, int size) {
  const QImage image =
      source.width() == size && source.height() == size
          ? source.convertToFormat(QImage::Format_ARGB32)
          : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(image.width() * image.height() * 4));
  for (int y = 0; y < image.height(); ++y) {
    // ARGB32 holds one 32-bit value per pixel, so a row can be read as uint32_t; going by scan
    // line skips any padding between rows.
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    append_argb_big_endian(bytes, row, static_cast<size_t>(image.width()));
  }
  return {image.width(), image.height(),
          QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()))};
}

// The image at the usual tray sizes, none larger than the image itself.
SniPixmapList pixmaps(const QImage& image) {
  SniPixmapList list;
  for (int size : kIconSizes) {
    // A 48×48 image yields 16, 22, 24, 32, 44 and 48, but not 64.
    if (size <= std::max(image.width(), image.height())) list.append(pixmap(image, size));
  }
  // An image smaller than the least size, say 12×12, is sent once at its own width, so the list is
  // not left empty.
  if (list.isEmpty()) list.append(pixmap(image, image.width()));
  return list;
}

}  // namespace

SniTray::SniTray(QDBusConnection bus) : bus_(std::move(bus)) { register_tray_dbus_types(); }

SniTray::~SniTray() { unexport(); }

QString SniTray::watcher_name() { return kWatcher; }

bool SniTray::watcher_present(const QDBusConnection& bus) {
  if (!bus.isConnected() || !bus.interface()) return false;
  // This asks the bus and waits for the answer; a failed call reads as false.
  return bus.interface()->isServiceRegistered(kWatcher).value();
}

bool SniTray::watcher_draws_label(const QDBusConnection& bus) {
  if (!bus.isConnected() || !bus.interface()) return false;
  const QString watcher = bus.interface()->serviceOwner(kWatcher).value();
  // Both names resolve to the unique connection name of their owner. Without the empty check, two
  // absent services would compare equal and count as a match.
  return !watcher.isEmpty() && watcher == bus.interface()->serviceOwner(kGnomeShell).value();
}

void SniTray::set_icon(const std::function<QImage(int)>& draw) {
  if (!item_) return;
  SniPixmapList list;
  // Each size is drawn separately instead of scaled from one image; pixmap rescales only where the
  // drawing comes back in another size.
  for (int size : kIconSizes) list.append(pixmap(draw(size), size));
  item_->set_icon(std::move(list));
}

void SniTray::set_icon(const QImage& image) {
  if (item_) item_->set_icon(pixmaps(image));
}

void SniTray::set_label(const QString& label, const QString& guide) {
  if (item_) item_->set_label(label, guide);
}

bool SniTray::start(const std::vector<MenuEntry>& entries, const QImage& icon, SniActions actions,
                    std::function<void(const std::string&)> on_menu) {
  // The count is shared by all trays in the process, so a second start gets a different service
  // name under the same process id.
  static int count = 0;
  service_ = QString::fromStdString(
      status_notifier_service_name(QCoreApplication::applicationPid(), ++count));
  menu_ = std::make_unique<DbusMenu>(entries, std::move(on_menu));
  item_ = std::make_unique<StatusNotifierItem>(QStringLiteral(ZWC_APP_ID),
                                               QStringLiteral(ZWC_PRODUCT_NAME), pixmaps(icon),
                                               QDBusObjectPath(kMenuPath), std::move(actions));
  // Objects go up before the name, and the watcher hears of it last, so the item is readable once
  // the watcher looks. True means exported, not yet accepted by the watcher.
  if (!bus_.registerObject(kMenuPath, menu_.get(), kExport) ||
      !bus_.registerObject(kItemPath, item_.get(), kExport) || !bus_.registerService(service_)) {
    unexport();
    return false;
  }
  register_with_watcher();
  return true;
}

void SniTray::relabel_menu(const std::vector<MenuEntry>& entries, bool right_to_left) {
  if (menu_) menu_->relabel(entries, right_to_left);
}

void SniTray::set_tooltip(const std::string& tooltip) {
  if (!item_) return;
  const StatusNotifierToolTip split = split_tray_tooltip(tooltip);
  item_->set_tool_tip(QString::fromStdString(split.title), QString::fromStdString(split.text));
}

// Each call begins a fresh run with the full number of attempts.
void SniTray::register_with_watcher() { register_attempt(1); }

void SniTray::register_attempt(int attempt) {
  if (!item_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                                     QStringLiteral("RegisterStatusNotifierItem"));
  call << service_;
  // The tray is both parent of the pending call and context of the connection, so a reply arriving
  // after its destruction runs nothing.
  auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(reply, &QDBusPendingCallWatcher::finished, this,
          [this, attempt](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            // The last attempt ends the run whatever its answer: no retry and no list check. Ten
            // refusals in a row thus span nine waits of a second.
            if (attempt >= kRegisterAttempts) return;
            if (!done->isError()) {
              QTimer::singleShot(kListedCheckMs, this, [this, attempt] { check_listed(attempt); });
              return;
            }
            QTimer::singleShot(kRegisterRetryMs, this, [this, attempt] {
              // If the watcher left during the wait, the run stops here.
              if (watcher_present(bus_)) register_attempt(attempt + 1);
            });
          });
}

void SniTray::check_listed(int attempt) {
  if (!item_) return;
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
  auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
  connect(reply, &QDBusPendingCallWatcher::finished, this,
          [this, attempt](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            // A watcher that cannot list its items is taken at its word.
            if (done->isError() || done->reply().arguments().isEmpty()) return;
            // Properties.Get answers with a variant, which has to be unwrapped before the string
            // list can be cast out of it.
            const QVariant value =
                done->reply().arguments().constFirst().value<QDBusVariant>().variant();
            const QStringList items = qdbus_cast<QStringList>(value);
            // Watchers list an item by the name it registered with or by its connection's own
            // name, either with the item's path after it or alone.
            const QString own = bus_.baseService();
            for (const QString& item : items) {
              // The slash keeps one name from matching a longer one: ":1.5" accepts
              // ":1.5/StatusNotifierItem" but not ":1.52/StatusNotifierItem".
              if (item == service_ || item.startsWith(service_ + u'/') ||
                  (!own.isEmpty() && (item == own || item.startsWith(own + u'/')))) {
                return;
              }
            }
            // The attempt number carries on from the registration, so refusals and missing
            // listings together stay within kRegisterAttempts.
            if (watcher_present(bus_)) register_attempt(attempt + 1);
          });
}

// Takes everything off the bus before the objects are destroyed. It also cleans up a start that
// failed halfway, and a second call returns at once. Timers still pending then find item_ null and
// stop.
void SniTray::unexport() {
  if (!item_ && !menu_) return;
  bus_.unregisterObject(kItemPath);
  bus_.unregisterObject(kMenuPath);
  bus_.unregisterService(service_);
  item_.reset();
  menu_.reset();
}

}  // namespace zwc::qt
