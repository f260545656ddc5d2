#include "freedesktop/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zwc {
namespace fs = std::filesystem;

namespace {

fs::path temporary_beside(const fs::path& target) {
  // A fixed name: one instance writes at a time (under the preferences lock),
  // and a file left by a crash is simply overwritten by the next save.
  return target.parent_path() / ("." + target.filename().string() + ".tmp");
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Sets errno on failure.
bool write_and_sync(const fs::path& path, std::string_view text) {
  // Only the user may read what the program keeps about them.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // A short write without an error number is the disk running out.
  errno = ENOSPC;
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  const int failure = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok && errno == 0) errno = failure;
  return ok;
}

// Makes the rename itself durable.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool replace_file_atomically(const fs::path& target, std::string_view text, int* error) {
  int ignored = 0;
  int& failure = error ? *error : ignored;
  failure = 0;
  std::error_code ec;
  // A folder made here holds only this program's files: private to the user.
  if (fs::create_directories(target.parent_path(), ec)) {
    fs::permissions(target.parent_path(), fs::perms::owner_all, ec);
  } else if (ec) {
    failure = ec.value();
    return false;
  }
  const fs::path temporary = temporary_beside(target);
  errno = 0;
  if (!write_and_sync(temporary, text)) {
    failure = errno ? errno : EIO;
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    failure = ec.value();
    fs::remove(temporary, ec);
    return false;
  }
  sync_folder(target.parent_path());
  return true;
}

bool read_whole_file(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace zwc
