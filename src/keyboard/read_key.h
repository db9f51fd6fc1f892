// Reading one key from the terminal.
#pragma once

#include "core/globals.h"
#include "keyboard/key_decoder.h"

// Waits for a key and returns its code (0..511). A break request (Ctrl-C
// while KEYBOARD101 is OFF, or SIGINT) runs on_break and the wait goes on;
// a resize repaints and the wait goes on.
KeyCode read_key();

// The same, telling whether the key came from a bracketed paste.
KeyEvent read_key_event();

// The pause's wait: any key ends it, a whole paste counting as the one key,
// and a break request ends it as well.
void wait_for_pause_key();

// The answer to a question: drops what was typed before it was asked, then
// waits for a key. A paste is dropped whole and never answers. False when a
// break request came instead.
bool read_fresh_key(KeyEvent* result);

// Forgets held-back bytes (for tests).
void reset_key_input();
