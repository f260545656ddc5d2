#include "core/debug_log.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace zwc {

void DebugLog::write(std::string message) const {
  // Consulted on every call: the log keeps no state between lines.
  if (!environment_.get_env(kDebugLogSwitch)) return;
  auto folder = environment_.temp_dir();
  if (!folder) return;
  const auto path = *folder / kDebugLogFileName;
  message += '\n';

  // Opened and closed per line in append mode, and written in one write (the
  // buffer is larger than the line and flushed by the close), so each line
  // lands whole at the end even when two runs write at the same time. The
  // buffer is declared first so that it outlives the stream.
  std::vector<char> buffer(message.size() + 1);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "ab"),
                                                       &std::fclose);
  if (!file) return;
  std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  std::fwrite(message.data(), 1, message.size(), file.get());
  file.reset();
}

}  // namespace zwc
