#include "key_loop.h"

#include "commands/interpreter.h"
#include "core/globals.h"
#include "keyboard/key_bindings.h"
#include "keyboard/key_codes.h"
#include "keyboard/read_key.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "screen/scrolling.h"
#include "screen/sort_commands.h"

namespace {

struct DefaultBinding {
  KeyCode code;
  KeyFunction function;
};

const DefaultBinding default_bindings[] = {
    {key_code::UP, CURSORUP},
    {key_code::DOWN, CURSORDOWN},
    {key_code::LEFT, CURSORLEFT},
    {key_code::RIGHT, CURSORRIGHT},
    {key_code::INSERT, CURSORTOGGLE},
    {key_code::DEL, DELETE},
    {key_code::HOME, HOME},
    {key_code::END, END},
    {key_code::PGUP, PAGEUP},
    {key_code::PGDN, PAGEDOWN},
    {key_code::C_END, CLREOL},
    {key_code::C_PGUP, TOP},
    {key_code::C_PGDN, BOTTOM},
    {key_code::F2, REFRESH},
    {key_code::F3, QUIT},
    {key_code::F4, SDATE},
    {key_code::F5, SNAMEEXT},
    {key_code::F6, SSIZE},
    {key_code::F7, PAGEUP},
    {key_code::F8, PAGEDOWN},
    {key_code::ESCAPE, RESETLINE},
    {key_code::BKSP, BACKSPACE},
    {key_code::ENTER, EXECUTE},
    // Keypad Enter arrives as LF under tmux.
    {key_code::C_J, EXECUTE},
    {key_code::TAB, TAB},
    {key_code::S_TAB, BACKTAB},
};

}  // namespace

void init_key_bindings() {
  free_key_arguments();
  for (KeyBinding& binding : key_bindings) binding.function = nullptr;
  for (const DefaultBinding& binding : default_bindings)
    key_bindings[binding.code].function = binding.function;
}

void key_loop() {
  CURSORHOME();
  // A paste filled its line to the last column: what follows of it is lost.
  bool paste_full = false;
  for (;;) {
    KeyEvent event = read_key_event();
    current_key = event.code;
    end_status_notice();
    if (!event.pasted) paste_full = false;
    if (screen_too_small) {
      // Only a line saying so is shown until the terminal grows; every key
      // but the quit key would act on a list that cannot be seen.
      if (key_bindings[current_key].function == QUIT) QUIT();
    } else if (event.pasted) {
      // Pasted text is only ever typed, so a paste cannot run a command; it
      // stops at the line's end rather than wrap over what it typed.
      if (current_key > 31 && current_key < 256) {
        if (paste_full) {
          platform().bell();
        } else {
          paste_full = !type_pasted_char(current_key);
        }
      }
    } else if (key_bindings[current_key].function != nullptr) {
      key_bindings[current_key].function();
    } else if (current_key > 31 && current_key < 256) {
      type_char(current_key);
    }
    if (quit_requested != 0) return;
  }
}
