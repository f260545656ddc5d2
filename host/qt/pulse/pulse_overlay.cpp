/*
 * Turns a pulse cycle into frames over the web view along one of two paths. run() works out the
 * square the cycle covers and offers it to play_pictures(), which draws one picture per step and
 * hands them to the X server's schedule or else to the putter's thread. When the window cannot
 * take that, show_step() and paintEvent() draw the child widget instead. Both paths count time
 * from start_, so a change of path keeps the phase. A non-null put_box_ marks the direct path as
 * in use; the event filter and the renewal act only then.
 */
#include "qt/pulse/pulse_overlay.h"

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

#include "qt/pulse/pulse_putter.h"
#include "qt/pulse/pulse_schedule.h"

namespace zwc::qt {

namespace {

// Room for the anti-aliased edge.
constexpr double kEdgePx = 2.0;
// The largest signed 16-bit number, the range of X's window coordinates; the clamp keeps huge page
// values from overflowing cycle_box()'s casts to int.
constexpr double kFarthest = 32767.0;

xcb_connection_t* x11_connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// xcb hands out replies from malloc, and the caller must free them.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether X takes the window's pixels as Qt's backing store holds them:
// 32 bits a pixel, 8-bit red, green and blue (and alpha at depth 32) in the
// host's byte order. Sets `depth` when it does.
bool takes_image_as_is(xcb_connection_t* connection, xcb_window_t window, uint8_t& depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const bool host_lsb_first = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != host_lsb_first) return false;
  // These queries wait for the server's answer, so direct_target() makes them only when the
  // window's id changes.
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  if (!geometry || !attributes || (geometry->depth != 24 && geometry->depth != 32)) return false;

  // With 32 bits a pixel and rows padded to 32 bits, a row is exactly width * 4 bytes, the layout
  // PulsePutter::fits() asks for.
  bool whole_words = false;
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
       xcb_format_next(&format)) {
    if (format.data->depth == geometry->depth) {
      whole_words = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    }
  }
  // The window names its visual only by id, so it is looked up among the screens' visuals; the
  // masks match the 0xAARRGGBB words of QImage's 32-bit formats.
  bool eight_bit_channels = false;
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen.data); depths.rem;
         xcb_depth_next(&depths)) {
      if (depths.data->depth != geometry->depth) continue;
      for (auto visual = xcb_depth_visuals_iterator(depths.data); visual.rem;
           xcb_visualtype_next(&visual)) {
        const xcb_visualtype_t& v = *visual.data;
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

PulseOverlay::PulseOverlay(QWebEngineView* view, QWidget* window)
    : QWidget(window), view_(view), step_timer_(new QTimer(this)), renew_timer_(new QTimer(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // An explicit hide keeps Qt from showing this child along with its parent; only show_step()
  // brings it up.
  hide();
  step_timer_->setSingleShot(true);
  connect(step_timer_, &QTimer::timeout, this, &PulseOverlay::show_step);
  // A schedule runs out unless the card is drawn again before (each minute).
  renew_timer_->setSingleShot(true);
  connect(renew_timer_, &QTimer::timeout, this, [this] {
    if (cycle_ && !put_box_.isNull() && this->window()->isVisible()) play_pictures(put_box_);
  });
  // Each of Qt's repaints of the window puts pixels without the pulse.
  window->installEventFilter(this);
}

PulseOverlay::~PulseOverlay() {
  // Both were handed gc_, so they go before it is freed; the putter's destructor joins its thread.
  schedule_.reset();
  putter_.reset();
  if (!gc_) return;
  if (xcb_connection_t* connection = x11_connection()) {
    xcb_free_gc(connection, gc_);
    xcb_flush(connection);
  }
}

double PulseOverlay::zoom() const { return view_ ? view_->zoomFactor() : 1.0; }

// Scales a page point by the zoom, then moves it by the view's corner: (40, 30) at zoom 1.5 in a
// view at (10, 20) gives (70, 65).
QPointF PulseOverlay::to_window(LogicalPoint point) const {
  const QPointF offset = view_ ? QPointF(view_->geometry().topLeft()) : QPointF();
  return offset + QPointF(std::clamp(point.x, -kFarthest, kFarthest),
                          std::clamp(point.y, -kFarthest, kFarthest)) *
                      zoom();
}

// Needs a cycle. With a largest radius of 6 at zoom 1.5 the reach is 9 + 2 = 11, so a centre of
// (70, 65) gives a 23 by 23 square at (59, 54). The extra pixel makes up for rounding the corner
// down.
QRect PulseOverlay::cycle_box() const {
  double radius = 0;
  for (const PulseStep& step : cycle_->steps) radius = std::max(radius, step.radius);
  const double reach = std::min(radius * zoom(), kFarthest) + kEdgePx;
  const QPointF centre = to_window(cycle_->centre);
  return QRect(static_cast<int>(std::floor(centre.x() - reach)),
               static_cast<int>(std::floor(centre.y() - reach)),
               static_cast<int>(std::ceil(2 * reach)) + 1,
               static_cast<int>(std::ceil(2 * reach)) + 1);
}

std::chrono::milliseconds PulseOverlay::elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_);
}

void PulseOverlay::run(std::optional<PulseCycle> cycle) {
  // A cycle that only moves goes on in step; any other starts afresh.
  bool in_step = cycle && cycle_;
  // With the new centre copied into the old cycle, equality means that nothing but the position
  // differs, and start_ is kept.
  if (in_step) {
    PulseCycle moved = *cycle_;
    moved.centre = cycle->centre;
    in_step = moved == *cycle;
  }
  if (!in_step) start_ = std::chrono::steady_clock::now();
  // Stopped before put_card() below, or an old picture could land on the restored card.
  stop_pictures();
  cycle_ = std::move(cycle);
  const QRect box = cycle_ && !cycle_->steps.empty() ? cycle_box() : QRect();
  // What the last pictures covered and the next do not shows the card again.
  if (!put_box_.isNull() && !box.contains(put_box_)) put_card(put_box_);
  put_box_ = QRect();
  step_timer_->stop();
  if (box.isNull() || play_pictures(box)) {
    hide();
    return;
  }
  show_step();
}

void PulseOverlay::paint_disc(QPainter& painter, const PulseDisc& disc, QPointF origin) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn only where the card already is, and as a part of it: the card's
  // own opacity then applies to the pulse as it does in the page.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.setPen(Qt::NoPen);
  // Alpha goes from 0..1 to 0..255, so 0.5 becomes 128.
  painter.setBrush(QColor(disc.red, disc.green, disc.blue,
                          static_cast<int>(std::lround(std::clamp(disc.alpha, 0.0, 1.0) * 255))));
  const double radius = disc.radius * zoom();
  painter.drawEllipse(to_window(disc.centre) - origin, radius, radius);
}

// The step comes from the clock, not from a counter, so a late timer does not slow the pulse. Each
// call arms the timer for the next step; with no time left to wait for, the step simply stays.
void PulseOverlay::show_step() {
  if (!cycle_ || cycle_->steps.empty()) return;
  const PulsePlace place = place_in_cycle(cycle_->steps, elapsed());
  step_ = place.step;
  if (cycle_->steps[step_].radius > 0) {
    const QRect box = cycle_box();
    if (geometry() != box) setGeometry(box);
    show();
    update();
  } else {
    hide();
  }
  if (place.left.count() > 0) step_timer_->start(place.left);
}

void PulseOverlay::paintEvent(QPaintEvent*) {
  // run() may have put a shorter cycle in place since step_ was set.
  if (!cycle_ || step_ >= cycle_->steps.size()) return;
  QPainter painter(this);
  paint_disc(painter, cycle_->disc(step_), QPointF(pos()));
}

bool PulseOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window() || put_box_.isNull()) return QWidget::eventFilter(watched, event);
  // put_box_ is kept here, so the next update request starts the pictures again.
  if (event->type() == QEvent::Hide || event->type() == QEvent::WinIdChange) {
    stop_pictures();
  } else if (event->type() == QEvent::UpdateRequest) {
    // Qt paints and puts the window's pixels while it handles the request;
    // the pictures are made again from them and put over them right after.
    // Until then the old ones must not be put over the new pixels.
    stop_pictures();
    // Several requests before the event loop comes round share one rebuild. The cycle, box and
    // visibility are checked again then, since run() or a hide may have come between; if the
    // direct path is refused, the child widget takes over.
    if (!again_queued_) {
      again_queued_ = true;
      QTimer::singleShot(0, this, [this] {
        again_queued_ = false;
        if (!cycle_ || put_box_.isNull() || !window()->isVisible()) return;
        if (play_pictures(put_box_)) return;
        put_box_ = QRect();
        show_step();
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Rounds outwards so that no edge pixel is lost: at ratio 1.25 a 23 by 23 box at (59, 54) becomes
// 30 by 30 at (73, 67).
QRect PulseOverlay::device_rect(QRect box) const {
  const qreal ratio = window()->devicePixelRatioF();
  return QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio).toAlignedRect();
}

bool PulseOverlay::direct_target() {
  QWidget* top = window();
  xcb_connection_t* connection = x11_connection();
  QBackingStore* store = top->backingStore();
  if (!connection || !top->isVisible() || !store || !store->handle()) return false;
  const auto id = static_cast<uintptr_t>(top->winId());
  // A gc_ of 0 also remembers a refusal, so an unsuitable window is not queried again until its id
  // changes.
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
  return store->handle()->toImage().format() == format;
}

// Call only after direct_target() has answered true, since the store and its handle are not
// checked here.
QImage PulseOverlay::card_pixels(QRect device) const {
  QImage pixels = window()->backingStore()->handle()->toImage().copy(device);
  // The copy inherits the store's pixel ratio, which a painter would apply on top of
  // play_pictures()'s own scaling.
  pixels.setDevicePixelRatio(1);
  return pixels;
}

// Needs a cycle. A false answer comes before anything is sent and leaves put_box_ as it was.
bool PulseOverlay::play_pictures(QRect box) {
  if (!direct_target()) return false;
  const QRect device = device_rect(box);
  const QImage card = card_pixels(device);
  if (!PulsePutter::fits(card)) return false;
  PulsePictures pictures{
      static_cast<xcb_window_t>(target_), gc_, depth_, device.topLeft(), {}, cycle_->steps, start_};
  const qreal ratio = window()->devicePixelRatioF();
  for (size_t step = 0; step < cycle_->steps.size(); ++step) {
    // Every step starts from the bare card, and one without a radius stays so, which wipes the
    // previous disc off the window.
    QImage picture = card.copy();
    if (cycle_->steps[step].radius > 0) {
      QPainter painter(&picture);
      // Logical points land at point * ratio less the square's corner: (70, 65) at ratio 1.25 with
      // the corner at (73, 67) falls on (14.5, 14.25).
      painter.translate(-QPointF(device.topLeft()));
      painter.scale(ratio, ratio);
      paint_disc(painter, cycle_->disc(step), QPointF());
    }
    pictures.pictures.push_back(std::move(picture));
  }
  put_box_ = box;
  // Opened at most once per overlay, even when that fails.
  if (!schedule_tried_) {
    schedule_tried_ = true;
    schedule_ = PulseSchedule::open(x11_connection());
  }
  if (schedule_ && schedule_->play(pictures)) {
    // Renewed a minute early so the pulse does not run dry; the putter's thread goes on until
    // stopped and needs no renewal.
    renew_timer_->start(PulseSchedule::kAhead - std::chrono::minutes(1));
    return true;
  }
  if (!putter_) putter_ = std::make_unique<PulsePutter>(x11_connection());
  putter_->play(std::move(pictures));
  return true;
}

// Either player may have been the last one used, so both are stopped. put_box_ is left to the
// caller.
void PulseOverlay::stop_pictures() {
  renew_timer_->stop();
  if (schedule_) schedule_->stop();
  if (putter_) putter_->stop();
}

void PulseOverlay::put_card(QRect box) {
  if (!direct_target()) return;
  const QRect device = device_rect(box);
  PulsePutter::put(x11_connection(), static_cast<xcb_window_t>(target_), gc_, depth_,
                   card_pixels(device), device.topLeft());
}

}  // namespace zwc::qt
