// Whole reads and writes on a pipe, and texts sent as a 4-byte length and
// their bytes: the requests and answers between a fuzz target and the shell
// sandbox.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

inline bool read_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

inline bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

inline bool read_text(int fd, std::string* text) {
  uint32_t size = 0;
  if (!read_all(fd, &size, sizeof size) || size > (1u << 24)) return false;
  text->assign(size, '\0');
  return read_all(fd, text->data(), size);
}

inline bool write_text(int fd, const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  return write_all(fd, &size, sizeof size) && write_all(fd, text.data(), text.size());
}
