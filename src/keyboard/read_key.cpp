#include "keyboard/read_key.h"

#include <chrono>
#include <climits>
#include <cstdlib>

#include "keyboard/key_codes.h"
#include "platform/platform.h"
#include "screen/repaint.h"

namespace {

constexpr int DEFAULT_ESCAPE_DELAY_MS = 50;

KeyDecoder decoder;

// A resize that came while the plain screen showed: applied once the key is
// read, so that a command's output stays readable until the user is done.
bool resize_deferred = false;

// ESCDELAY in milliseconds, as curses programs read it; anything that is
// not a plain number leaves the default.
int escape_delay_ms() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return DEFAULT_ESCAPE_DELAY_MS;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0) return DEFAULT_ESCAPE_DELAY_MS;
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// A pending break or resize is handled here on the program's thread; the
// wait for a key then goes on. Returns true when a break request came and
// break_ends: the wait is then over instead.
bool handle_interruption(bool break_ends) {
  bool broke = false;
  if (platform().take_break_request()) {
    if (break_ends) {
      broke = true;
    } else {
      on_break();
    }
  }
  if (platform().take_resize()) {
    if (platform().plain_showing()) {
      resize_deferred = true;
    } else {
      apply_new_size();
    }
  }
  return broke;
}

// Waits for a key. With break_ends, a break request ends the wait without a
// key (false) instead of repainting.
bool read_event(KeyEvent* result, bool break_ends) {
  using Clock = std::chrono::steady_clock;
  bool wait_started = false;
  Clock::time_point deadline;
  for (;;) {
    KeyEvent event{};
    bool timed_out = false;
    if (!decoder.next(&event, false)) {
      const DecoderWait wait = decoder.wait();
      int timeout = -1;
      if (wait != DecoderWait::NONE) {
        // The wait runs from the last byte, even when a break or a resize
        // comes in between.
        if (!wait_started) {
          wait_started = true;
          const int span = wait == DecoderWait::SILENCE ? SILENCE_MS : escape_delay_ms();
          deadline = Clock::now() + std::chrono::milliseconds(span);
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        timeout = left < 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
      } else {
        wait_started = false;
      }
      int byte = platform().read_byte(timeout);
      if (byte == READ_INTERRUPTED) {
        if (handle_interruption(break_ends)) return false;
        continue;
      }
      if (byte == READ_TIMEOUT) {
        if (!decoder.waiting()) continue;
        timed_out = true;
        wait_started = false;
      } else {
        unsigned char c = static_cast<unsigned char>(byte);
        decoder.push(&c, 1);
        wait_started = false;
      }
      if (!decoder.next(&event, timed_out)) continue;
    }
    if (event.code < 0 || event.code >= KEY_CODES) continue;
    // With KEYBOARD101 OFF, Ctrl-C is the break request and never a key.
    if (event.code == key_code::C_C && !event.pasted && keyboard101_on == 0) {
      if (break_ends) return false;
      on_break();
      continue;
    }
    if (resize_deferred) {
      resize_deferred = false;
      apply_new_size();
    }
    *result = event;
    return true;
  }
}

// Reads on until the paste in progress has ended, or has been silent too long.
void drop_rest_of_paste() {
  while (!decoder.drop_paste(false)) {
    int byte = platform().read_byte(SILENCE_MS);
    if (byte == READ_TIMEOUT) {
      decoder.drop_paste(true);
      return;
    }
    if (byte == READ_INTERRUPTED) {
      handle_interruption(true);
      continue;
    }
    unsigned char c = static_cast<unsigned char>(byte);
    decoder.push(&c, 1);
  }
}

}  // namespace

KeyEvent read_key_event() {
  KeyEvent event{};
  read_event(&event, false);
  return event;
}

KeyCode read_key() { return read_key_event().code; }

void wait_for_pause_key() {
  KeyEvent event{};
  if (read_event(&event, true) && event.pasted) drop_rest_of_paste();
  if (resize_deferred) {
    resize_deferred = false;
    apply_new_size();
  }
}

bool read_fresh_key(KeyEvent* result) {
  decoder.clear();
  platform().drop_typed_ahead();
  for (;;) {
    if (!read_event(result, true)) return false;
    if (!result->pasted) break;
    drop_rest_of_paste();
  }
  if (resize_deferred) {
    resize_deferred = false;
    apply_new_size();
  }
  return true;
}

void reset_key_input() {
  decoder.clear();
  resize_deferred = false;
}
