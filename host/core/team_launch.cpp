/*
 * Turns `--import` and `--export` arguments into events for the page and writes the page's export
 * answers to disk. on_team_requests() parses a launch and either acts at once or queues in
 * team_waiting until flush_team_requests() marks the page ready. An import reads its file and
 * sends the text along; an export only notes its target in team_exports. write_team_export() later
 * pairs each answer with the oldest target, so answers must come in the order of the requests.
 */
#include "core/team_launch.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/app.h"
#include "core/app_state.h"
#include "freedesktop/atomic_file.h"

namespace zwc {

std::vector<TeamRequest> team_requests(const std::vector<std::string>& args,
                                       const std::filesystem::path& working_dir) {
  std::vector<TeamRequest> found;
  // Starts past the program's name and stops before the last argument, which can only be a file
  // name.
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    const bool import = args[i] == kImportOption;
    if (!import && args[i] != kExportOption) continue;
    const std::string& name = args[i + 1];
    // The name is not consumed here, so the next turn sees it as an option: `--import --export
    // a.json` yields one export of a.json.
    if (name.empty() || name.rfind("--", 0) == 0) continue;
    std::filesystem::path file(name);
    if (file.is_relative()) file = working_dir / file;
    // Normalising works on the text alone: `../a.json` from /home/x becomes /home/a.json, whether
    // or not the file exists.
    found.push_back({import ? TeamRequest::Kind::kImport : TeamRequest::Kind::kExport,
                     file.lexically_normal()});
    // Steps over the file name just used.
    ++i;
  }
  return found;
}

TeamFileText read_team_file(const std::filesystem::path& file) {
  std::error_code ec;
  // A FIFO or a device would block or never end; only a plain file is read.
  if (!std::filesystem::is_regular_file(file, ec)) return {"", ec ? "unreadable" : "not-a-file"};
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return {"", "unreadable"};
  if (size > kTeamFileMaxBytes) return {"", "too-large"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {"", "unreadable"};
  // One byte above the limit is requested, so a file that grew after the size check is still
  // caught: 65536 bytes pass, 65537 do not.
  std::string text(kTeamFileMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kTeamFileMaxBytes) return {"", "too-large"};
  return {std::move(text), ""};
}

namespace {

void send_import(App& app, const std::filesystem::path& file) {
  Window* window = app.main_window();
  if (!window) return;
  const TeamFileText read = read_team_file(file);
  // The page gets the bare file name, not the folder.
  nlohmann::json payload = {{"text", read.text}, {"name", file.filename().string()}};
  if (!read.problem.empty()) payload["problem"] = read.problem;
  // The file is outside input: bytes that are not UTF-8 reach the page as
  // replacement characters, and its JSON reader refuses them.
  const std::string json_text =
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  window->show();
  window->set_focus();
  (void)window->emit(kTeamImportEvent, json_text);
  app.log().write("team: import of " + file.string() +
                  (read.problem.empty() ? "" : " (" + read.problem + ")"));
}

void carry_out(App& app, AppState& state, const TeamRequest& request) {
  if (request.kind == TeamRequest::Kind::kImport) {
    send_import(app, request.file);
    return;
  }
  // Noted before the event goes out, so that the target is there when the answer arrives.
  state.team_exports.push_back(request.file);
  if (Window* window = app.main_window()) (void)window->emit(kTeamExportEvent, "{}");
}

}  // namespace

void on_team_requests(App& app, const SecondLaunch& launch) {
  AppState* state = app.state();
  if (!state) return;
  for (const TeamRequest& request : team_requests(launch.args, launch.working_dir)) {
    if (state->page_ready) {
      carry_out(app, *state, request);
    } else {
      state->team_waiting.push_back(request);
    }
  }
}

void flush_team_requests(App& app) {
  AppState* state = app.state();
  if (!state) return;
  state->page_ready = true;
  std::vector<TeamRequest> waiting;
  // The queue is emptied before anything is sent, so a second call does not repeat these requests.
  waiting.swap(state->team_waiting);
  for (const TeamRequest& request : waiting) carry_out(app, *state, request);
}

bool write_team_export(App& app, const std::string& text) {
  AppState* state = app.state();
  if (!state || state->team_exports.empty()) return false;
  // Copied, since the erase below destroys the queued entry. The target is gone even if the write
  // fails, and the next answer goes to the next file.
  const std::filesystem::path file = state->team_exports.front();
  state->team_exports.erase(state->team_exports.begin());
  int error = 0;
  const bool written = replace_file_atomically(file, text, &error);
  app.log().write("team: export to " + file.string() +
                  (written ? "" : " failed: " + std::system_category().message(error)));
  if (!written) {
    std::fprintf(stderr, "zephalo-world-clock: cannot write the team file %s: %s\n", file.c_str(),
                 std::system_category().message(error).c_str());
  }
  return written;
}

}  // namespace zwc
