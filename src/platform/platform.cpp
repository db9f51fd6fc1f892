/*
 * Keeps the installed platform without owning it; set_platform must come before the first
 * platform() call, which dereferences the pointer.
 */
#include "platform/platform.h"

namespace {
Platform* current_platform = nullptr;
}

Platform& platform() { return *current_platform; }

void set_platform(Platform* p) { current_platform = p; }

char screen_char(int ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return (c < 0x20 || c > 0x7E) ? '?' : static_cast<char>(c);
}
