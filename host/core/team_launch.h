// A team file given on the command line: `--import FILE` hands the file's
// text to the card, which shows what the import would change and waits for
// the user; `--export FILE` asks the card for its team file and writes it
// there, for scripts. A second launch hands both to the running widget; a
// first launch's wait until the page is ready.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/single_instance.h"

namespace zwc {

class App;

inline constexpr const char* kImportOption = "--import";
inline constexpr const char* kExportOption = "--export";
inline constexpr const char* kTeamImportEvent = "team:import";
inline constexpr const char* kTeamExportEvent = "team:export";
// The largest team file the card reads; a file beyond it is not read in.
inline constexpr std::size_t kTeamFileMaxBytes = 64 * 1024;

struct TeamRequest {
  enum class Kind { kImport, kExport };
  Kind kind;
  std::filesystem::path file;  // absolute: a relative name is the launch's working folder's
};

// The team requests of a launch's arguments (the program's name first), in
// order. An option without a file name after it is ignored.
std::vector<TeamRequest> team_requests(const std::vector<std::string>& args,
                                       const std::filesystem::path& working_dir);

// What reading a file for an import gives the card: its text, or the reason
// it has none ("unreadable", "too-large", "not-a-file").
struct TeamFileText {
  std::string text;
  std::string problem;
};
TeamFileText read_team_file(const std::filesystem::path& file);

// Carries the launch's requests out now, or once the page is ready.
void on_team_requests(App& app, const SecondLaunch& launch);

// The page is ready: requests that waited for it go out.
void flush_team_requests(App& app);

// The page's answer to an export: the team file's text, written where the
// oldest waiting export asked. Refused when no export waits.
bool write_team_export(App& app, const std::string& text);

}  // namespace zwc
