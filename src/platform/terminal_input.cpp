#include "platform/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/platform.h"
#include "platform/terminal_signals.h"

namespace {

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int TerminalInput::read_byte(int timeout_ms) {
  long long deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : 0;
  bool polled = false;
  for (;;) {
    if (interruption_waiting()) return READ_INTERRUPTED;
    if (start_ < end_) return bytes_[start_++];
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      long long left = deadline - now_ms();
      // A wait of 0 still looks at the terminal once.
      if (left <= 0 && polled) return READ_TIMEOUT;
      wait_ms = left < 0 ? 0 : static_cast<int>(left);
    }
    polled = true;
    const int wake_fd = wake_descriptor();
    pollfd pfds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    int r = poll(pfds, wake_fd >= 0 ? 2 : 1, wait_ms);
    if (r < 0) {
      if (errno == EINTR) continue;
      // The terminal cannot be waited on any more: end as on a hang-up
      // rather than spin.
      raise(SIGHUP);
      return READ_TIMEOUT;
    }
    if (r == 0) return READ_TIMEOUT;
    if (pfds[1].revents & POLLIN) drain_wake();
    if (pfds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(STDIN_FILENO, bytes_, sizeof bytes_);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // The terminal has gone: end as on a hang-up instead of spinning.
        raise(SIGHUP);
        return READ_TIMEOUT;
      }
      start_ = 0;
      end_ = static_cast<size_t>(n);
    }
  }
}

void TerminalInput::drop_typed_ahead() {
  start_ = end_ = 0;
  tcflush(STDIN_FILENO, TCIFLUSH);
}
