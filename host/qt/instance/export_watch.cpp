/*
 * Records the state of each export file, then polls until each state differs from its record. The
 * ExportWatch has to be built before the launch is handed over: a file written earlier would be
 * recorded in its new state, and wait() would run into its deadline.
 */
#include "qt/instance/export_watch.h"

#include <sys/stat.h>

#include <QDir>
#include <QThread>
#include <chrono>
#include <cstdio>

#include "core/team_launch.h"

namespace zwc::qt {

SecondLaunch this_launch(int argc, char** argv, std::string startup_id) {
  SecondLaunch launch;
  launch.startup_id = std::move(startup_id);
  launch.args.assign(argv, argv + argc);
  launch.working_dir = QDir::currentPath().toStdString();
  return launch;
}

ExportWatch::ExportWatch(const SecondLaunch& launch) {
  for (const TeamRequest& request : team_requests(launch.args, launch.working_dir)) {
    if (request.kind == TeamRequest::Kind::kExport)
      files_.push_back({request.file, stamp(request.file)});
  }
}

int ExportWatch::wait() const {
  // One deadline covers all the files together, not ten seconds for each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (const auto& [file, before] : files_) {
    while (stamp(file) == before) {
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "%s did not write the team file %s\n", ZWC_PRODUCT_NAME, file.c_str());
        return 1;
      }
      QThread::msleep(50);
    }
  }
  return 0;
}

ExportWatch::Stamp ExportWatch::stamp(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  // The inode tells a file replaced by a rename, the time one rewritten in place; 5 s and 7 ns
  // become 5000000007.
  return std::pair<uint64_t, int64_t>{
      static_cast<uint64_t>(st.st_ino),
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace zwc::qt
