#include "core/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace zwc {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The temporary folder is usually shared by every user of the machine: a name planted there by
// someone else (a link to one of the user's files, or a file of theirs) is not written through.
// A log the program creates is readable by the user alone.
File open_for_append(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return File(nullptr, &std::fclose);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return File(nullptr, &std::fclose);
  }
  File file(::fdopen(fd, "ab"), &std::fclose);
  if (!file) ::close(fd);
  return file;
}

// The log was asked for: a log that cannot be written is said once on
// stderr, so the user knows where it is not.
void tell_unwritable_once(const std::filesystem::path& path, int error) {
  static std::atomic<bool> told{false};
  if (told.exchange(true)) return;
  std::fprintf(stderr, "debug log: cannot write %s: %s\n", path.string().c_str(),
               std::strerror(error));
}

}  // namespace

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
  errno = 0;
  File file = open_for_append(path);
  if (!file) {
    tell_unwritable_once(path, errno ? errno : EPERM);
    return;
  }
  std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  std::fwrite(message.data(), 1, message.size(), file.get());
  file.reset();
}

}  // namespace zwc
