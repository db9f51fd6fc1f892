// Zenlo's own decoder from terminal bytes to key codes: CSI, SS3 and the
// Linux console's forms read generically, Alt as an ESC prefix, bracketed
// paste. Pure: it touches no terminal, so tests feed it bytes.
#pragma once

#include <cstddef>
#include <deque>

#include "core/globals.h"

struct KeyEvent {
  KeyCode code;  // 0..511
  bool pasted;   // typed by a bracketed paste: to be typed, never dispatched
};

class KeyDecoder {
 public:
  // Adds bytes as they arrived from the terminal.
  void push(const unsigned char* bytes, size_t count);

  // Takes the next key. timed_out says that no further byte arrived within
  // the ESC wait, so held-back bytes (a lone ESC) must be settled now.
  // Returns false when no key is complete yet. Unknown sequences are
  // consumed whole and yield nothing.
  bool next(KeyEvent* event, bool timed_out);

  // True when bytes are held back waiting for more (an ESC as the last byte).
  bool waiting() const;

  void clear();

 private:
  std::deque<unsigned char> bytes_;
  bool in_paste_ = false;
};
