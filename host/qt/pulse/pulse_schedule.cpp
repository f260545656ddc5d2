/*
 * Hands the X server a timed run of picture copies, so the pulse goes on without further work in
 * this process. open() checks on a short-lived connection that the server has the clock counter,
 * and keeps only the counter's id. play() then opens a second connection, measures how far the two
 * clocks are apart, uploads one pixmap per step and queues pairs of a wait and a copy. stop() ends
 * that connection through the widget's one; play() calls it first, so at most one run is queued at
 * a time.
 */
#include "qt/pulse/pulse_schedule.h"

#include <xcb/sync.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace zwc::qt {

namespace {

// xcb allocates replies with malloc and leaves them to the caller. The deleter is a plain function
// pointer, so each construction has to pass &std::free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// rem counts the screens still ahead of the iterator; zero means there is no first screen to point
// at.
const xcb_screen_t* first_screen(xcb_connection_t* connection) {
  const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
  return roots.rem ? roots.data : nullptr;
}

// Qt opens the display the environment names, as this does; the two are the
// same server when their first screens are the same.
xcb_connection_t* connect_like(xcb_connection_t* widget_connection) {
  // Whoever gets this connection owns it and must disconnect it.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const xcb_screen_t* ours = first_screen(connection);
  const xcb_screen_t* theirs = first_screen(widget_connection);
  if (xcb_connection_has_error(connection) || !ours || !theirs || ours->root != theirs->root ||
      ours->width_in_pixels != theirs->width_in_pixels ||
      ours->height_in_pixels != theirs->height_in_pixels) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return connection;
}

// Returns the id of the server's SERVERTIME counter, or 0 when a query fails or the name is not
// listed. X gives no resource the id 0, so it can stand for "none".
uint32_t servertime_counter(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
  if (!sync || !sync->present) return 0;
  const ReplyPtr<xcb_sync_initialize_reply_t> version(
      xcb_sync_initialize_reply(connection, xcb_sync_initialize(connection, 3, 1), nullptr),
      &std::free);
  if (!version) return 0;
  const ReplyPtr<xcb_sync_list_system_counters_reply_t> counters(
      xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection),
                                          nullptr),
      &std::free);
  if (!counters) return 0;
  // Read by hand: libxcb's iterator over this list steps by the wrong size
  // (it leaves out the padding after each name). Each entry is the counter,
  // its resolution (8 bytes), the name's length (2) and the name, padded to
  // four bytes.
  const auto* at = reinterpret_cast<const uint8_t*>(counters.get() + 1);
  // An X reply is 32 fixed bytes plus `length` units of four bytes, which gives the limit for the
  // walk below.
  const uint8_t* end = reinterpret_cast<const uint8_t*>(counters.get()) + 32 +
                       static_cast<size_t>(counters->length) * 4;
  // The 14 bytes checked here are the entry's fixed head; the name behind it is checked separately
  // once its length is known.
  for (uint32_t i = 0; i < counters->counters_len && at + 14 <= end; ++i) {
    uint32_t counter = 0;
    uint16_t length = 0;
    std::memcpy(&counter, at, sizeof counter);
    std::memcpy(&length, at + 12, sizeof length);
    if (at + 14 + length > end) break;
    const std::string_view name(reinterpret_cast<const char*>(at + 14), length);
    if (name == "SERVERTIME") return counter;
    // Rounds the entry up to a multiple of four: an 8-letter name makes 22 bytes, and (22 + 3) &
    // ~3 gives 24.
    at += (14 + length + 3) & ~size_t{3};
  }
  return 0;
}

// Joins the two halves as unsigned numbers, so that a negative high half is not sign-extended or
// shifted as such. hi 1 and lo 5 give 4294967301.
int64_t from_sync(xcb_sync_int64_t value) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(value.hi)) << 32) |
                              value.lo);
}

// The inverse of from_sync(): -1 becomes hi -1 and lo 4294967295.
xcb_sync_int64_t to_sync(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  return xcb_sync_int64_t{static_cast<int32_t>(bits >> 32), static_cast<uint32_t>(bits)};
}

int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<PulseSchedule> PulseSchedule::open(xcb_connection_t* widget_connection) {
  if (!widget_connection || xcb_connection_has_error(widget_connection)) return nullptr;
  xcb_connection_t* probe = connect_like(widget_connection);
  if (!probe) return nullptr;
  const uint32_t counter = servertime_counter(probe);
  // The counter belongs to the server and not to the probe, so its id stays good after this and on
  // other connections.
  xcb_disconnect(probe);
  if (!counter) return nullptr;
  return std::unique_ptr<PulseSchedule>(new PulseSchedule(widget_connection, counter));
}

// The widget's connection is borrowed and is not closed here. It must outlive this object, because
// the destructor may still send on it.
PulseSchedule::PulseSchedule(xcb_connection_t* widget_connection, uint32_t counter)
    : widget_connection_(widget_connection), servertime_(counter) {}

PulseSchedule::~PulseSchedule() { stop(); }

void PulseSchedule::stop() {
  // Makes repeated calls harmless; play() and the destructor call this without asking whether
  // anything is queued.
  if (!queue_) return;
  // A connection the server has closed already holds nothing more to put.
  if (!xcb_connection_has_error(queue_)) {
    // KillClient accepts any resource of the client to be ended, here the graphics context that
    // play() created. The flush sends the request out now instead of leaving it in xcb's buffer.
    xcb_kill_client(widget_connection_, queue_gc_);
    xcb_flush(widget_connection_);
  }
  xcb_disconnect(queue_);
  queue_ = nullptr;
  queue_gc_ = 0;
}

bool PulseSchedule::play(const PulsePictures& p) {
  stop();
  // Steps and pixmaps share one index, and front() below needs at least one picture.
  if (p.pictures.empty() || p.pictures.size() != p.steps.size()) return false;
  for (const QImage& picture : p.pictures) {
    if (!PulsePutter::fits(picture)) return false;
  }
  queue_ = connect_like(widget_connection_);
  if (!queue_) return false;

  // The server's clock against this one's, taken across one round trip.
  const int64_t asked = steady_ms();
  const ReplyPtr<xcb_sync_query_counter_reply_t> server(
      xcb_sync_query_counter_reply(queue_, xcb_sync_query_counter(queue_, servertime_), nullptr),
      &std::free);
  if (!server) {
    // stop() would not do here: queue_gc_ is still 0, which KillClient takes as AllTemporary and
    // not as one client. Nothing is queued yet, so disconnecting is enough.
    xcb_disconnect(queue_);
    queue_ = nullptr;
    return false;
  }
  const int64_t now = steady_ms();
  // The reading is matched with the middle of the round trip. Asked at 1000, answered at 1010 with
  // a counter of 51005, the offset is 50000, and a step due at 2000 waits for 52000.
  const int64_t server_offset = from_sync(server->counter_value) - (asked + now) / 2;

  // No exposure events for the copies: nobody reads this connection.
  queue_gc_ = xcb_generate_id(queue_);
  const uint32_t no_exposures = 0;
  xcb_create_gc(queue_, queue_gc_, p.window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  std::vector<xcb_pixmap_t> pixmaps;
  for (const QImage& picture : p.pictures) {
    // The pixmaps are not freed one by one; the server drops them when their connection ends.
    const xcb_pixmap_t pixmap = xcb_generate_id(queue_);
    xcb_create_pixmap(queue_, p.depth, pixmap, p.window, static_cast<uint16_t>(picture.width()),
                      static_cast<uint16_t>(picture.height()));
    PulsePutter::put(queue_, pixmap, queue_gc_, p.depth, picture, QPoint(0, 0));
    pixmaps.push_back(pixmap);
  }
  // The copies all use the first picture's size, whatever the others measure.
  const auto width = static_cast<uint16_t>(p.pictures.front().width());
  const auto height = static_cast<uint16_t>(p.pictures.front().height());
  const auto copy = [&](size_t step) {
    xcb_copy_area(queue_, pixmaps[step], p.window, queue_gc_, 0, 0, static_cast<int16_t>(p.at.x()),
                  static_cast<int16_t>(p.at.y()), width, height);
  };

  // Subtracted from steady_ms() values below, so p.start has to count from the same epoch.
  const int64_t start_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(p.start.time_since_epoch()).count();
  PulsePlace place = place_in_cycle(p.steps, std::chrono::milliseconds(now - start_ms));
  // The current step has no wait in front of it, so the card shows a picture at once.
  copy(place.step);
  // A cycle whose steps hold no time has nothing more to show.
  if (place.left.count() > 0) {
    const int64_t until = now + std::chrono::milliseconds(kAhead).count();
    // `due` is the local time of the next change: with now at 1010 and 40 ms left, the first wait
    // is for 1050.
    for (int64_t due = now + place.left.count(); due < until;) {
      place = place_in_cycle(p.steps, std::chrono::milliseconds(due - start_ms));
      xcb_sync_waitcondition_t wait{};
      wait.trigger.counter = servertime_;
      wait.trigger.wait_type = XCB_SYNC_VALUETYPE_ABSOLUTE;
      wait.trigger.wait_value = to_sync(due + server_offset);
      // True once the counter is at or past the value, so a step that is already late is copied at
      // once instead of blocking the queue.
      wait.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
      // The client would be told of every wait that ends past this much.
      wait.event_threshold = to_sync(std::numeric_limits<int64_t>::max());
      xcb_sync_await(queue_, 1, &wait);
      copy(place.step);
      // Moves on by at least 1 ms, or a step with no time left would keep the loop at the same
      // `due` forever.
      due += place.left.count() > 0 ? place.left.count() : 1;
    }
  }
  xcb_flush(queue_);
  // The requests above report no failure of their own; a broken connection shows up here, once for
  // all of them.
  if (xcb_connection_has_error(queue_)) {
    stop();
    return false;
  }
  return true;
}

}  // namespace zwc::qt
