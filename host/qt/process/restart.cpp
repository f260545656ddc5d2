#include "qt/process/restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <climits>
#include <string>
#include <vector>

#include "qt/desktop/user_environment.h"

namespace zwc::qt {

void restart_in_place(char** argv) {
  std::vector<std::string> variables;
  for (const QString& entry : user_environment().toStringList()) {
    variables.push_back(entry.toStdString());
  }
  std::vector<char*> envp;
  for (std::string& entry : variables) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // Sockets, the X connection, the bus and the engine's files go with the
  // old image; none of them may linger in the new one.
  if (::close_range(3, UINT_MAX, 0) != 0) {
    for (int fd = 3; fd < 4096; ++fd) ::close(fd);
  }
  // The new image takes the user's mask as its own start does.
  ::umask(user_umask());
  ::execve("/proc/self/exe", argv, envp.data());
}

}  // namespace zwc::qt
