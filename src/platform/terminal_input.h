// The key read: the terminal's bytes from standard input, one at a time,
// with a wait that the signal handlers end early.
#pragma once

#include <cstddef>

class TerminalInput {
 public:
  // The next byte (0..255), waiting up to timeout_ms (< 0: without limit)
  // for one; READ_TIMEOUT when none came, READ_INTERRUPTED as soon as a
  // break request or a resize waits. A terminal that has gone ends Zenlo
  // as a hang-up does.
  int read_byte(int timeout_ms);

  // Forgets what was read but not taken, and what the terminal holds unread.
  void drop_typed_ahead();

 private:
  unsigned char bytes_[256];
  size_t start_ = 0;
  size_t end_ = 0;
};
