/*
 * Shows a translucent disc over the web view in one of two ways. draw() first tries put_ring(),
 * which copies the card's pixels from the backing store, blends the disc onto the copy and sends
 * it to the X window; if that fails, the widget itself is shown and paintEvent() draws the same
 * disc. put_box_ remembers where directly sent pixels lie, so that draw() can restore the card
 * there and eventFilter() can repeat the ring after Qt repaints. direct_target() has to succeed
 * before gc_, depth_ and target_ are used, since it refreshes them.
 */
#include "qt/pulse_overlay.h"

#include <qpa/qplatformbackingstore.h>
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace zwc::qt {

namespace {

// Room for the anti-aliased edge.
constexpr double kEdgePx = 2.0;
// Bounds page coordinates and the reach before they are cast to int, where a huge value would
// overflow.
constexpr double kFarthest = 32767.0;
// What one request may carry without the big-requests extension, less its
// header; a ring's square at any zoom is a small part of it.
constexpr qsizetype kMostBytes = 65535 * 4 - 64;

// Null without an application or on a platform other than X11; the direct path is then off.
xcb_connection_t* x11_connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// xcb hands out replies allocated with malloc, so they are released with free and not delete.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether X takes the window's pixels as Qt's backing store holds them:
// 32 bits a pixel, 8-bit red, green and blue (and alpha at depth 32) in the
// host's byte order. Sets `depth` when it does.
bool takes_image_as_is(xcb_connection_t* connection, xcb_window_t window, uint8_t& depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const bool host_lsb_first = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != host_lsb_first) return false;
  // Both queries wait for the server, so direct_target() calls this once per window and not per
  // frame.
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  if (!geometry || !attributes || (geometry->depth != 24 && geometry->depth != 32)) return false;

  bool whole_words = false;
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
       xcb_format_next(&format)) {
    // Depth 24 may be stored in 24 or 32 bits a pixel; only whole 32-bit words match the QImage
    // layout.
    if (format.data->depth == geometry->depth) {
      whole_words = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    }
  }
  bool eight_bit_channels = false;
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen.data); depths.rem;
         xcb_depth_next(&depths)) {
      if (depths.data->depth != geometry->depth) continue;
      for (auto visual = xcb_depth_visuals_iterator(depths.data); visual.rem;
           xcb_visualtype_next(&visual)) {
        const xcb_visualtype_t& v = *visual.data;
        // The masks are those of the window's own visual, as others of the same depth may order
        // the channels differently.
        if (v.visual_id != attributes->visual) continue;
        eight_bit_channels = v._class == XCB_VISUAL_CLASS_TRUE_COLOR && v.red_mask == 0xff0000 &&
                             v.green_mask == 0x00ff00 && v.blue_mask == 0x0000ff;
      }
    }
  }
  if (!whole_words || !eight_bit_channels) return false;
  depth = geometry->depth;
  return true;
}

}  // namespace

PulseOverlay::PulseOverlay(QWebEngineView* view, QWidget* window) : QWidget(window), view_(view) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Stays hidden while the direct path works; draw() shows it only as the fallback.
  hide();
  // Each of Qt's repaints of the window puts pixels without the ring.
  window->installEventFilter(this);
}

PulseOverlay::~PulseOverlay() {
  // No context was made, or the window was refused. If the connection has gone, the server has
  // already freed it.
  if (!gc_) return;
  if (xcb_connection_t* connection = x11_connection()) {
    xcb_free_gc(connection, gc_);
    xcb_flush(connection);
  }
}

double PulseOverlay::zoom() const { return view_ ? view_->zoomFactor() : 1.0; }

// Page pixels to the window's logical pixels: with the view at (0, 10) and zoom 1.5, (40, 30)
// becomes (60, 55).
QPointF PulseOverlay::to_window(LogicalPoint point) const {
  const QPointF offset = view_ ? QPointF(view_->geometry().topLeft()) : QPointF();
  return offset + QPointF(std::clamp(point.x, -kFarthest, kFarthest),
                          std::clamp(point.y, -kFarthest, kFarthest)) *
                      zoom();
}

void PulseOverlay::draw(std::optional<RingDisc> disc) {
  disc_ = disc;
  const bool shows = disc_ && disc_->radius > 0;
  QRect box;
  if (shows) {
    // Radius 10 at zoom 1.5 reaches 17 pixels; around (60, 55) the box starts at (43, 38) and is
    // 35 wide. The extra pixel makes up for rounding the corner down.
    const double reach = std::min(disc_->radius * zoom(), kFarthest) + kEdgePx;
    const QPointF centre = to_window(disc_->centre);
    box = QRect(static_cast<int>(std::floor(centre.x() - reach)),
                static_cast<int>(std::floor(centre.y() - reach)),
                static_cast<int>(std::ceil(2 * reach)) + 1,
                static_cast<int>(std::ceil(2 * reach)) + 1);
  }
  // What the last frame put and this one does not cover shows the card again.
  if (!put_box_.isNull() && !box.contains(put_box_)) put_card(put_box_);
  // Cleared before the attempt, since put_ring() sets it again only on success. In the fallback it
  // stays null, which keeps eventFilter() from putting anything.
  put_box_ = QRect();
  if (!shows || put_ring(box)) {
    hide();
    return;
  }
  if (geometry() != box) setGeometry(box);
  show();
  // Needed even when the box is unchanged, because the colour or alpha may differ.
  update();
}

// Requires disc_ to be set; both callers see to that.
void PulseOverlay::paint_disc(QPainter& painter, QPointF origin) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn only where the card already is, and as a part of it: the card's
  // own opacity then applies to the ring as it does in the page.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(disc_->red, disc_->green, disc_->blue,
                          static_cast<int>(std::lround(std::clamp(disc_->alpha, 0.0, 1.0) * 255))));
  const double radius = disc_->radius * zoom();
  painter.drawEllipse(to_window(disc_->centre) - origin, radius, radius);
}

// A repaint can arrive after the disc was taken away, so this draws nothing then.
void PulseOverlay::paintEvent(QPaintEvent*) {
  if (!disc_) return;
  QPainter painter(this);
  paint_disc(painter, QPointF(pos()));
}

bool PulseOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Qt paints and puts the window's pixels while it handles the request;
  // the ring goes over them right after.
  if (watched == window() && event->type() == QEvent::UpdateRequest && !put_box_.isNull() &&
      !put_again_queued_) {
    // Several update requests before the timer fires lead to a single put.
    put_again_queued_ = true;
    QTimer::singleShot(0, this, [this] {
      put_again_queued_ = false;
      // Checked again because draw() may have removed the ring in the meantime.
      if (!put_box_.isNull() && disc_) put_ring(put_box_);
    });
  }
  return QWidget::eventFilter(watched, event);
}

QRect PulseOverlay::device_rect(QRect box) const {
  const qreal ratio = window()->devicePixelRatioF();
  // Rounds outwards so that no partly covered pixel is lost: at ratio 1.5 the 35-pixel box at (43,
  // 38) becomes 53 by 53 at (64, 57).
  return QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio).toAlignedRect();
}

bool PulseOverlay::direct_target() {
  QWidget* top = window();
  xcb_connection_t* connection = x11_connection();
  QBackingStore* store = top->backingStore();
  if (!connection || !top->isVisible() || !store || !store->handle()) return false;
  const auto id = static_cast<uintptr_t>(top->winId());
  // Qt may recreate the native window, which makes the old context useless. The id is stored even
  // if the new window is refused, so a refusal is not asked for again each frame; gc_ at 0 records
  // it.
  if (id != target_) {
    target_ = id;
    if (gc_) xcb_free_gc(connection, gc_);
    gc_ = 0;
    if (takes_image_as_is(connection, static_cast<xcb_window_t>(id), depth_)) {
      gc_ = xcb_generate_id(connection);
      xcb_create_gc(connection, gc_, static_cast<xcb_window_t>(id), 0, nullptr);
    }
  }
  if (!gc_) return false;
  const QImage::Format format =
      depth_ == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  // The bytes are sent unconverted, so the store's format has to match the window's depth exactly.
  return store->handle()->toImage().format() == format;
}

bool PulseOverlay::put_ring(QRect box) {
  if (!direct_target()) return false;
  const QRect device = device_rect(box);
  // The copy keeps the ring out of the backing store; otherwise each frame would blend onto the
  // one before.
  QImage pixels = window()->backingStore()->handle()->toImage().copy(device);
  pixels.setDevicePixelRatio(1);
  {
    QPainter painter(&pixels);
    // Maps a logical point to point times ratio minus the corner: at ratio 1.5 a centre at x 60
    // lands at 90 - 64 = 26 in the copy.
    painter.translate(-QPointF(device.topLeft()));
    painter.scale(window()->devicePixelRatioF(), window()->devicePixelRatioF());
    paint_disc(painter, QPointF());
  }
  if (!put_pixels(pixels, device.topLeft())) return false;
  put_box_ = box;
  return true;
}

void PulseOverlay::put_card(QRect box) {
  if (!direct_target()) return;
  const QRect device = device_rect(box);
  // A failed put is ignored here.
  put_pixels(window()->backingStore()->handle()->toImage().copy(device), device.topLeft());
}

bool PulseOverlay::put_pixels(const QImage& pixels, QPoint at) {
  xcb_connection_t* connection = x11_connection();
  // PutImage is given no stride, so rows must be packed. A 53 by 53 square takes 11236 bytes, far
  // below the limit.
  if (!connection || pixels.isNull() || pixels.bytesPerLine() != pixels.width() * 4 ||
      pixels.sizeInBytes() > kMostBytes) {
    return false;
  }
  xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(target_), gc_,
                static_cast<uint16_t>(pixels.width()), static_cast<uint16_t>(pixels.height()),
                static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0, depth_,
                static_cast<uint32_t>(pixels.sizeInBytes()), pixels.constBits());
  // xcb buffers requests; without the flush the frame could wait until something else is sent.
  xcb_flush(connection);
  return true;
}

}  // namespace zwc::qt
