/*
 * Sends the text in a loop over partial writes: EINTR retries at once, a full descriptor is polled
 * for room, and a poll that times out gives up.
 */
#include "platform/terminal_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

bool write_all(int fd, const char* text, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(fd, text + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, 1000) > 0 || errno == EINTR) continue;
      return false;
    }
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
