/*
 * Drops known harmless lines on two separate ways to the terminal. Qt's messages pass through a
 * handler that compares each warning with a short list and hands the rest to the handler before
 * it. For text written straight to stderr, QuietEngineStart puts a pipe in its place, and a thread
 * reads the pipe, filters it and writes to the saved descriptor until end() puts stderr back.
 */
#include "qt/process/expected_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "core/engine_lines.h"

namespace zwc::qt {

namespace {

constexpr std::array<const char*, 2> kExpected = {
    "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled",
    "No suitable graphics backend found",
};

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg) {
    for (const char* expected : kExpected) {
      // The whole text has to match, so a warning that says anything more still gets through.
      if (message.trimmed() == QLatin1String(expected)) return;
    }
  }
  if (previous) previous(type, context, message);
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// To be called once: the replaced handler is kept in previous, and after a second call that would
// be filter itself.
void quiet_expected_messages() { previous = qInstallMessageHandler(filter); }

QuietEngineStart::QuietEngineStart() {
  int through[2];
  if (::pipe2(through, O_CLOEXEC) != 0) return;
  if (::pipe2(wake_, O_CLOEXEC) != 0) {
    ::close(through[0]);
    ::close(through[1]);
    wake_[0] = wake_[1] = -1;
    return;
  }
  std::fflush(stderr);
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || ::dup2(through[1], STDERR_FILENO) < 0) {
    // Leaves saved_ at -1, which tells end() that there is nothing to undo.
    close_fd(saved_);
    ::close(through[0]);
    ::close(through[1]);
    close_fd(wake_[0]);
    close_fd(wake_[1]);
    return;
  }
  ::close(through[1]);
  read_ = through[0];
  reader_ = std::thread([read = read_, wake = wake_[0], out = saved_] {
    EngineLineFilter lines([out](std::string_view text) { write_all(out, text); });
    char buffer[4096];
    pollfd watched[2] = {{read, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Looked at before the wake pipe, so waiting output is passed on first.
      if (watched[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(read, buffer, sizeof buffer);
        if (n > 0) {
          lines.feed(std::string_view(buffer, static_cast<size_t>(n)));
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      // A wake-up is needed because child processes may have inherited the pipe as their stderr;
      // its end would then not arrive when this process lets go. For the same reason the last
      // reads must not block.
      if (watched[1].revents) {
        // What was written before stderr went back is still in the pipe.
        ::fcntl(read, F_SETFL, ::fcntl(read, F_GETFL) | O_NONBLOCK);
        ssize_t n;
        while ((n = ::read(read, buffer, sizeof buffer)) > 0)
          lines.feed(std::string_view(buffer, static_cast<size_t>(n)));
        break;
      }
    }
    lines.finish();
  });
}

QuietEngineStart::~QuietEngineStart() { end(); }

// The order matters: stderr goes back first, then the reader is woken and joined, and only then
// are the descriptors it uses closed. A second call returns at once, as saved_ is -1 by then.
void QuietEngineStart::end() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  write_all(wake_[1], "x");
  if (reader_.joinable()) reader_.join();
  close_fd(read_);
  close_fd(wake_[0]);
  close_fd(wake_[1]);
  close_fd(saved_);
}

}  // namespace zwc::qt
