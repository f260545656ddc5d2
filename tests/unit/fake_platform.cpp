/*
 * In-memory fakes of the platform let unit tests run the app without a real desktop. Tests set
 * plain fields to choose what a query answers or which operation fails, then read back the
 * recorded calls and the state they left. FakeHost joins the fakes into one App. Time stands still
 * until a test calls advance on the event loop, which fires due timers and runs posted tasks
 * inside that call.
 */
#include "fake_platform.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace zwc {

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stay in the
// namespace of their types; elsewhere, failed comparisons would fall back to a generic printout.
void PrintTo(const PhysicalPosition& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ")";
}

void PrintTo(const Prefs& p, std::ostream* out) {
  auto coordinate = [](const std::optional<int32_t>& v) {
    return v ? std::to_string(*v) : std::string("none");
  };
  *out << "{px " << coordinate(p.px) << ", py " << coordinate(p.py) << ", on top "
       << (p.always_on_top ? "true" : "false") << "}";
}

}  // namespace zwc

namespace zwc::testing {
namespace {

// A handle on a TimerState that the loop also holds. An empty due time means stopped; the loop
// does the firing.
class FakeTimer : public Timer {
 public:
  FakeTimer(std::shared_ptr<FakeEventLoop::TimerState> state, const FakeEventLoop& loop)
      : state_(std::move(state)), loop_(loop) {}
  // The loop's list still holds the state after the handle is gone, so without this reset a
  // destroyed timer would fire its callback.
  ~FakeTimer() override { state_->due.reset(); }
  // Starting again replaces the due time: at 50 ms, a delay of 100 gives 150, whatever was set
  // before.
  void start(std::chrono::milliseconds delay) override { state_->due = loop_.now() + delay; }
  void stop() override { state_->due.reset(); }
  bool active() const override { return state_->due.has_value(); }

 private:
  std::shared_ptr<FakeEventLoop::TimerState> state_;
  const FakeEventLoop& loop_;
};

// Stream output drops trailing zeros, so 320.0 reads "320" in a recorded call, where
// std::to_string would give "320.000000".
std::string text_of(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// The work area equals the full monitor, so nothing is reserved for panels unless a test changes
// the result.
Monitor make_monitor(double scale, PhysicalRect work, std::optional<std::string> name) {
  Monitor m;
  m.name = std::move(name);
  m.scale_factor = scale;
  m.position = work.position;
  m.size = work.size;
  m.work_area = work;
  return m;
}

// The new timer has no due time and stays idle until it is started.
std::unique_ptr<Timer> FakeEventLoop::create_timer(std::function<void()> on_timeout) {
  auto state = std::make_shared<TimerState>();
  state->callback = std::move(on_timeout);
  timers_.push_back(state);
  return std::make_unique<FakeTimer>(state, *this);
}

// Only queues the task; it runs in the next run_posted or advance, not inside this call.
bool FakeEventLoop::post(std::function<void()> task) {
  posted_.push_back(std::move(task));
  return true;
}

// Fires timers in order of due time, up to and including the end. From 0, advance(20) with a timer
// that re-arms itself for 10 ms fires at 10 and 20 and leaves it due at 30.
void FakeEventLoop::advance(std::chrono::milliseconds delta) {
  const auto end = now_ + delta;
  for (;;) {
    // Holding a shared pointer keeps the state valid while its callback creates timers and the
    // list grows.
    std::shared_ptr<TimerState> next;
    for (auto& t : timers_) {
      // The strict comparison lets the timer created first win when two are due at the same
      // moment.
      if (t->due && *t->due <= end && (!next || *t->due < *next->due)) next = t;
    }
    if (!next) break;
    // The clock moves before the callback, so a timer started in it counts from this due time and
    // not from the end of the advance.
    now_ = *next->due;
    // Cleared before the callback: timers are one-shot, and clearing afterwards would undo a
    // restart made in the callback.
    next->due.reset();
    ++fired_;
    next->callback();
    // Tasks run before the next timer is chosen, so they can still stop or start one.
    run_posted();
  }
  now_ = end;
  // Needed when no timer was due. A timer started by these tasks waits for the next advance, even
  // with no delay.
  run_posted();
}

void FakeEventLoop::run_posted() {
  while (!posted_.empty()) {
    // Taken out of the queue before it runs, because the task may post more and change the
    // container. Those new tasks run in this same call.
    auto task = std::move(posted_.front());
    posted_.erase(posted_.begin());
    task();
  }
}

bool FakeWindow::fails(const std::string& op) const {
  return std::find(failing.begin(), failing.end(), op) != failing.end();
}

// The call is recorded even when it is refused, so tests can see the attempt. The setters below
// change their field only on success.
Status FakeWindow::record(const std::string& call, const std::string& op) {
  calls.push_back(call);
  if (fails(op)) return Error{op + " refused"};
  return {};
}

Result<PhysicalPosition> FakeWindow::outer_position() {
  if (fails("position")) return Error{"no position"};
  return position;
}

Result<PhysicalSize> FakeWindow::outer_size() {
  if (fails("size")) return Error{"no size"};
  return size;
}

// No monitor is a success with an empty value, distinct from the error. Otherwise the field is an
// index into monitors, which must be in range, as at() throws.
Result<std::optional<Monitor>> FakeWindow::current_monitor() {
  if (fails("current")) return Error{"no current monitor"};
  if (!current) return std::optional<Monitor>{};
  return std::optional<Monitor>{monitors.at(*current)};
}

Result<std::vector<Monitor>> FakeWindow::available_monitors() {
  if (fails("monitors")) return Error{"no monitors"};
  return monitors;
}

Result<std::optional<Monitor>> FakeWindow::primary_monitor() {
  if (fails("primary")) return Error{"no primary"};
  if (!primary) return std::optional<Monitor>{};
  return std::optional<Monitor>{monitors.at(*primary)};
}

Status FakeWindow::set_outer_position(PhysicalPosition p) {
  Status s = record("move " + std::to_string(p.x) + "," + std::to_string(p.y), "move");
  if (s) position = p;
  return s;
}

// Only the logical size changes; outer_size keeps answering with the physical size the test has
// set.
Status FakeWindow::set_size(LogicalSize s) {
  Status status = record("resize " + text_of(s.width) + "x" + text_of(s.height), "resize");
  if (status) logical_size = s;
  return status;
}

Status FakeWindow::show() {
  Status s = record("show", "show");
  if (s) visible = true;
  return s;
}

Status FakeWindow::hide() {
  Status s = record("hide", "hide");
  if (s) visible = false;
  return s;
}

Status FakeWindow::set_focus() {
  Status s = record("focus", "focus");
  if (s) focused = true;
  return s;
}

Result<bool> FakeWindow::is_visible() {
  if (fails("visible")) return Error{"cannot tell"};
  return visible;
}

// A hidden window is not front-most, whatever the flag says.
Result<bool> FakeWindow::is_front_most() {
  if (fails("front")) return Error{"cannot tell"};
  return visible && front_most;
}

Status FakeWindow::set_always_on_top(bool value) {
  Status s = record(std::string("on_top ") + (value ? "true" : "false"), "on_top");
  if (s) on_top = value;
  return s;
}

Status FakeWindow::start_dragging() { return record("drag", "drag"); }

Status FakeWindow::emit(const std::string& event, const std::string& payload) {
  return record("emit " + event + " " + payload, "emit");
}

Status FakeWindow::set_desktop_look(const std::string& look_json) {
  return record("desktop_look " + look_json, "desktop_look");
}

// Flattens the cycle to one comparable line, such as "pulse 10,20 #255,0,0 r5 a0.5 100ms, r8 a0
// 50ms". The colours go through int so that they print as numbers, not characters.
Status FakeWindow::run_pulse(std::optional<PulseCycle> cycle) {
  if (!cycle) return record("pulse off", "pulse");
  std::ostringstream call;
  call << "pulse " << cycle->centre.x << "," << cycle->centre.y << " #" << int(cycle->red) << ","
       << int(cycle->green) << "," << int(cycle->blue);
  // Comparing addresses finds the first step, which gets a space instead of a comma; this needs
  // the loop variable to be a reference.
  for (const PulseStep& step : cycle->steps)
    call << (&step == &cycle->steps.front() ? " " : ", ") << "r" << step.radius << " a"
         << step.alpha << " " << step.hold_ms << "ms";
  return record(call.str(), "pulse");
}

Window* FakeShell::find_window(const std::string& label) {
  return label == "main" ? window : nullptr;
}

std::optional<std::string> FakeEnvironment::get_env(const std::string& name) const {
  auto it = vars.find(name);
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

Result<bool> FakeLoginItems::is_enabled() {
  if (query_fails) return Error{"query failed"};
  return enabled;
}

// The attempt is recorded before the failure check, and a failure leaves the enabled flag alone.
// Queries have their own failure flag.
Status FakeLoginItems::enable() {
  calls.push_back("enable");
  if (change_fails) return Error{"enable failed"};
  enabled = true;
  return {};
}

Status FakeLoginItems::disable() {
  calls.push_back("disable");
  if (change_fails) return Error{"disable failed"};
  enabled = false;
  return {};
}

Status FakeUrlOpener::open_url(const std::string& url) {
  opened.push_back(url);
  if (fails) return Error{"no browser"};
  return {};
}

Status FakeUrlOpener::open_file(const std::filesystem::path& file, const std::string& title) {
  files.push_back(file);
  save_title = title;
  if (fails) return Error{"no application"};
  return {};
}

Status FakeTray::set_tooltip(const std::string& text) {
  tooltips.push_back(text);
  return {};
}

Status FakeTray::set_panel_time(const std::optional<PanelTime>& time) {
  panel_times.push_back(time);
  return {};
}

// failing_step names the one creation step to refuse: "menu", "decode" or "icon".
Status FakeTray::create_menu(const std::vector<MenuEntry>& entries) {
  if (failing_step == "menu") return Error{"menu refused"};
  menu = entries;
  return {};
}

// Fails until create_menu has succeeded, which catches relabelling in the wrong order.
Status FakeTray::relabel_menu(const std::vector<MenuEntry>& entries, bool rtl) {
  if (!menu) return Error{"the tray menu does not exist"};
  menu = entries;
  right_to_left = rtl;
  return {};
}

Status FakeTray::decode_icon(const std::vector<uint8_t>& png) {
  if (failing_step == "decode") return Error{"not a PNG"};
  image = png;
  return {};
}

Status FakeTray::create_icon(const TrayIconOptions& options) {
  if (failing_step == "icon") return Error{"icon refused"};
  icon = options;
  return {};
}

Status FakeHotkey::register_shortcut(const Shortcut& shortcut) {
  registered.push_back(shortcut);
  if (fails) return Error{"already grabbed"};
  return {};
}

// The new keys are stored before the handler runs, so a handler that reads them sees the new ones.
void FakeHotkey::rebind(std::string keys) {
  bound = std::move(keys);
  if (keys_handler) keys_handler();
}

// Sends the last shortcut asked for, even one that was refused, or a default one if there was
// none.
void FakeHotkey::send(KeyState state) {
  if (handler) handler(HotkeyEvent{registered.empty() ? Shortcut{} : registered.back(), state});
}

// A non-empty missing text makes each keybinding method fail, with that text as the error.
Result<std::vector<std::string>> FakeKeybindings::paths() const {
  if (!missing.empty()) return Error{missing};
  return list;
}

// An unknown path gives a default entry, not an error.
Result<CustomKeybinding> FakeKeybindings::entry(const std::string& path) const {
  if (!missing.empty()) return Error{missing};
  const auto found = entries.find(path);
  return found == entries.end() ? CustomKeybinding{} : found->second;
}

Status FakeKeybindings::write_entry(const std::string& path, const CustomKeybinding& entry) {
  if (!missing.empty()) return Error{missing};
  entries[path] = entry;
  return {};
}

// Leaves the path list as it is; dropping the path takes a separate set_paths.
Status FakeKeybindings::clear_entry(const std::string& path) {
  if (!missing.empty()) return Error{missing};
  entries.erase(path);
  return {};
}

Status FakeKeybindings::set_paths(const std::vector<std::string>& paths) {
  if (!missing.empty()) return Error{missing};
  list = paths;
  return {};
}

FakeHost::FakeHost() {
  shell.window = &window;
  app = std::make_unique<App>(Platform{shell, loop, environment, login_items, url_opener, tray,
                                       hotkey, keybindings, minute_clock, resident_memory,
                                       desktop_settings});
}

AppState& FakeHost::give_state(const std::filesystem::path& folder, Prefs prefs) {
  app->set_state(std::make_unique<AppState>(folder / "window.json", prefs));
  return *app->state();
}

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("zwc-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

// Tests may take away write access to the folder, which would block the removal, so the owner's
// rights are restored first. The error codes keep the destructor from throwing.
TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, so log_text is empty when no log was
// written.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pointing the temp folder at logs puts the debug log where log_text looks for it.
LoggedHost::LoggedHost() {
  environment.vars[kDebugLogSwitch] = "";
  environment.temp = logs.path();
}

std::string LoggedHost::log_text() const { return read_file(logs.path() / kDebugLogFileName); }

}  // namespace zwc::testing
