/*
 * Capabilities become final bytes when added, so sending only writes out the buffer.
 */
#include "platform/terminal_output.h"

#include <unistd.h>

#include "platform/screen_update.h"
#include "platform/terminal_write.h"

void TerminalOutput::add_capability(const char* capability) {
  if (capability != nullptr) bytes_ += terminal_text(capability);
}

void TerminalOutput::send() {
  if (bytes_.empty()) return;
  write_all(STDOUT_FILENO, bytes_.data(), bytes_.size());
  // Without this the next send would repeat these bytes.
  bytes_.clear();
}
