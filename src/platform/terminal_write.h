// Writing all of a text to a terminal, from anywhere, signal handlers too.
#pragma once

#include <cstddef>

// Writes length bytes of text to fd, through interrupted writes, and waiting
// (up to a second each time) while a descriptor left non-blocking by another
// program is full, so that no part of a refresh is lost. Async-signal-safe.
// False when the rest could not be written.
bool write_all(int fd, const char* text, size_t length);
