// Everything Zenlo sends to the terminal while it holds it: one buffer,
// sent whole at the points where the terminal must have seen it (before a
// change of mode, a wait for a key, a host command), so that the bytes
// arrive in the order they were added.
#pragma once

#include <string>
#include <string_view>

class TerminalOutput {
 public:
  void add(std::string_view bytes) { bytes_ += bytes; }
  // A capability of the terminal's database, its padding worked out;
  // nothing for a null one.
  void add_capability(const char* capability);
  const std::string& bytes() const { return bytes_; }
  // Writes what was added to standard output, whole also when the
  // descriptor was left non-blocking, and empties the buffer.
  void send();

 private:
  std::string bytes_;
};
