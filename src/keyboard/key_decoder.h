// Zenlo's own decoder from terminal bytes to key codes: CSI, SS3 and the
// Linux console's forms read generically, Alt as an ESC prefix, bracketed
// paste, and the strings terminals send (OSC, DCS, APC, PM) swallowed whole.
// Pure: it touches no terminal, so tests feed it bytes. Its work is linear
// in the bytes, however they are split into reads.
#pragma once

#include <cstddef>
#include <deque>

#include "core/globals.h"

struct KeyEvent {
  KeyCode code;  // 0..511
  bool pasted;   // typed by a bracketed paste: to be typed, never dispatched
};

// What the decoder waits for when no key is complete.
enum class DecoderWait {
  NONE,     // nothing held: wait for the next key without limit
  ESCAPE,   // an unfinished sequence: settled after the ESC wait
  SILENCE,  // an open paste or terminal string: ended by a silence of SILENCE_MS
};

// A paste or a terminal string that has not ended after this long without
// a byte ends, so that a lost end marker cannot swallow every later key.
constexpr int SILENCE_MS = 1000;

class KeyDecoder {
 public:
  // Adds bytes as they arrived from the terminal.
  void push(const unsigned char* bytes, size_t count);

  // Takes the next key. timed_out says that the wait that wait() asked for
  // passed without a byte, so what is held must be settled now: a lone ESC
  // is the ESCAPE key, an unfinished sequence is dropped, an open paste or
  // string ends. Returns false when no key is complete yet. Unknown and
  // overlong sequences are consumed whole and yield nothing.
  bool next(KeyEvent* event, bool timed_out);

  // The wait once next() has given every complete key.
  DecoderWait wait() const;

  // True when wait() is not NONE.
  bool waiting() const { return wait() != DecoderWait::NONE; }

  // Drops what is left of a bracketed paste, up to and including its end
  // marker; timed_out (a silence of SILENCE_MS) ends it as next() does.
  // True when no paste is open any more, false while its end has not
  // arrived.
  bool drop_paste(bool timed_out);

  void clear();

  // Where the decoder stands between keys.
  enum class Mode {
    KEYS,      // ordinary keys
    PASTE,     // inside a bracketed paste: text until the end marker
    OVERLONG,  // the rest of a sequence too long to be a key: dropped
    STRING,    // inside a terminal string: dropped until ST or BEL
  };

 private:
  std::deque<unsigned char> bytes_;
  Mode mode_ = Mode::KEYS;
};
