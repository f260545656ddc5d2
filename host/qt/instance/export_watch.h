// A second launch with --export hands the request over and, for the script
// that called it, waits until the running widget has written the file (a
// new file, or the old one replaced), so its exit status says whether it
// was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/single_instance.h"

namespace zwc::qt {

// This launch as a second one would hand it over: its startup identity,
// arguments and folder.
SecondLaunch this_launch(int argc, char** argv, std::string startup_id);

class ExportWatch {
 public:
  explicit ExportWatch(const SecondLaunch& launch);

  // Whether the launch asks for an export at all.
  bool asked() const { return !files_.empty(); }
  // 0 once every file asked for is written, 1 (with a line on stderr) when
  // one is not within ten seconds.
  int wait() const;

 private:
  using Stamp = std::optional<std::pair<uint64_t, int64_t>>;
  // The file's identity and time of change; none while it is missing.
  static Stamp stamp(const std::filesystem::path& file);
  std::vector<std::pair<std::filesystem::path, Stamp>> files_;
};

}  // namespace zwc::qt
