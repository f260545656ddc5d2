#include "core/debug_log.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace zwc {

void DebugLog::write(std::string message) const {
  // The switch is read on every call, so it can be set for a running host.
  if (!environment_.get_env(kDebugLogSwitch)) return;
  auto folder = environment_.temp_dir();
  if (!folder) return;
  const auto path = *folder / kDebugLogFileName;
  message += '\n';

  // Opened and closed per line in append mode: each line lands whole at the
  // end of the file even when two runs write at the same time.
  // A buffer larger than the line makes the close flush it in one write; it
  // is declared first so that it outlives the stream.
  std::vector<char> buffer(message.size() + 1);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "ab"),
                                                       &std::fclose);
  if (!file) return;
  std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  std::fwrite(message.data(), 1, message.size(), file.get());
  file.reset();
}

}  // namespace zwc
