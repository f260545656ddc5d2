#include "core/settings_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/save_notice.h"
#include "freedesktop/atomic_file.h"
#include "freedesktop/bounded_json.h"

namespace zwc {

using json = nlohmann::json;

namespace {
constexpr const char* kNull = "null";
}  // namespace

// load_settings and save_settings: the host's copy of the face's settings.

namespace {

// A write soon after the first save of a burst: long enough to gather a
// dragged slider's saves, short against the second a crash may follow.
constexpr std::chrono::milliseconds kSettingsWriteDelay{100};

}  // namespace

std::string settings_copy_if_newer(App& app, const WebRecords& web) {
  AppState* state = app.state();
  if (!state) return std::string(kNull);
  const bool busy = !state->settings_writable;
  // Numbering goes on above both, so a later save is always the newer one.
  if (!busy && web.stamp && (!state->settings || state->settings->stamp < *web.stamp)) {
    if (!state->settings) state->settings.emplace();
    state->settings->stamp = *web.stamp;
  }
  if (!busy && choose_settings_source(web, state->settings) != RecordSource::kCopy) {
    return std::string(kNull);
  }
  if (!state->settings || state->settings->settings.is_null()) return std::string(kNull);
  if (!busy) app.log().write("settings: restored from the host's copy");
  json answer = json::object();
  answer["stamp"] = state->settings->stamp;
  answer["settings"] = state->settings->settings;
  answer["native"] = state->settings->os;
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string keep_settings_copy(App& app, std::optional<json> settings, std::optional<json> os) {
  AppState* state = app.state();
  if (!state || !state->settings_writable) return std::string(kNull);
  if (!state->settings) state->settings.emplace();
  SettingsCopy& copy = *state->settings;
  copy.stamp += 1;
  if (settings) copy.settings = std::move(*settings);
  if (os) copy.os = std::move(*os);
  state->settings_dirty = true;
  if (!app.settings_timer().active()) app.settings_timer().start(kSettingsWriteDelay);
  return std::to_string(copy.stamp);
}

namespace {

// While a write fails, it is tried again this often: the change is written
// within seconds of the disk or folder taking writes again.
constexpr std::chrono::milliseconds kSaveRetryDelay{2000};

// Tells the user on the card (and stderr and the log) when writing starts
// or stops failing, and keeps trying while it fails.
void note_save_result(App& app, const SaveFailure& failure) {
  AppState* state = app.state();
  if (!state) return;
  if (failure.problem != SaveProblem::kNone && !app.settings_timer().active()) {
    app.settings_timer().start(kSaveRetryDelay);
  }
  if (failure == state->save_failure) return;
  state->save_failure = failure;
  const std::string line = "storage: " + save_failure_line(failure);
  app.log().write(line);
  std::fprintf(stderr, "%s\n", line.c_str());
  if (Window* window = app.main_window()) window->emit("notice", save_notice_json(failure));
}

}  // namespace

void write_settings(App& app) {
  app.settings_timer().stop();
  AppState* state = app.state();
  if (!state) return;
  SaveFailure failure;
  int error = 0;
  if (state->settings_dirty && state->settings) {
    if (replace_file_atomically(state->settings_path, encode_settings_copy(*state->settings),
                                &error)) {
      state->settings_dirty = false;
    } else {
      failure = save_failure_of(error, state->settings_path.parent_path());
    }
  }
  if (state->prefs_dirty) {
    if (save_prefs(*state, &error)) {
      state->prefs_dirty = false;
    } else if (failure.problem == SaveProblem::kNone) {
      failure = save_failure_of(error, state->prefs_path.parent_path());
    }
  }
  note_save_result(app, failure);
}

void save_window_prefs(App& app) {
  AppState* state = app.state();
  if (!state) return;
  state->prefs_dirty = true;
  write_settings(app);
}

std::optional<SettingsCopy> read_settings_file(const std::filesystem::path& file,
                                               const DebugLog& log, std::time_t now) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  std::string text;
  SettingsCopyReading reading;
  if (size <= kStoredJsonBounds.max_bytes && read_whole_file(file, text)) {
    reading = read_settings_copy(text);
  }
  std::string line;
  if (reading.verdict == SettingsCopyReading::Verdict::kRepaired) {
    line = "settings: parts of " + file.string() + " could not be used; the rest is kept";
  } else if (reading.verdict == SettingsCopyReading::Verdict::kUnusable && size > 0) {
    // Kept aside, not written over: the user may still want it back.
    std::tm local{};
    localtime_r(&now, &local);
    const auto aside = set_aside_name(file, local);
    std::filesystem::rename(file, aside, ec);
    line = "settings: " + file.string() + " could not be read; " +
           (ec ? "it could not be kept aside either (" + ec.message() + ")"
               : "kept as " + aside.string());
  }
  if (!line.empty()) {
    log.write(line);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return std::move(reading.copy);
}

void release_settings_storage(App& app) {
  if (AppState* state = app.state()) state->settings_writable = false;
}

void take_settings_storage(App& app) {
  AppState* state = app.state();
  if (!state) return;
  state->settings = read_settings_file(state->settings_path, app.log(), std::time(nullptr));
  state->settings_dirty = false;
  state->settings_writable = true;
}

}  // namespace zwc
