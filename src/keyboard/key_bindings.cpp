#include "keyboard/key_bindings.h"

#include <cstdlib>
#include <cstring>

#include "commands/interpreter.h"
#include "commands/prefix_commands.h"
#include "dirlist/sorting.h"
#include "keyboard/read_key.h"
#include "screen/editing.h"
#include "screen/scrolling.h"

const KeyFunctionRow key_functions[KEY_FUNCTION_ROWS + 1] = {
    {"BACKSPACE", BACKSPACE},
    {"BACKTAB", BACKTAB},
    {"BOTTOM", BOTTOM},
    {"CLREOL", CLREOL},
    {"CMND", CMND},
    {"CURSORUP", CURSORUP},
    {"CURSORDOWN", CURSORDOWN},
    {"CURSORFLIP", CURSORFLIP},
    {"CURSORLEFT", CURSORLEFT},
    {"CURSORRIGHT", CURSORRIGHT},
    {"CURSORTOGGLE", CURSORTOGGLE},
    {"CURSORHOME", CURSORHOME},
    {"DELETE", DELETE},
    {"EXEC", EXEC},
    {"EXEC/ZENLO", EXEC_ZENLO},
    {"END", END},
    {"EXECUTE", EXECUTE},
    {"HOME", HOME},
    {"ONELINEUP", ONELINEUP},
    {"ONELINEDOWN", ONELINEDOWN},
    {"PAGEDOWN", PAGEDOWN},
    {"PAGEUP", PAGEUP},
    {"QUIT", QUIT},
    {"REFRESH", REFRESH},
    {"REVERSE", REVERSE},
    {"RETRIEVE", RETRIEVE},
    {"RESETLINE", RESETLINE},
    {"SEXT", SEXT},
    {"SDATE", SDATE},
    {"SNAME", SNAME},
    {"SNAMEEXT", SNAMEEXT},
    {"SSIZE", SSIZE},
    {"STIME", SDATE},  // a second name: lookups by routine show SDATE
    {"STYPE", SEXT},   // a second name: lookups by routine show SEXT
    {"TAB", TAB},
    {"TOP", TOP},
    {"NULL", nullptr},
};

static_assert(sizeof(key_functions) / sizeof(key_functions[0]) == KEY_FUNCTION_ROWS + 1);

int key_function_index(const char* name) {
  if (name == nullptr) return -1;
  // Names are short; anything longer than a command word matches no row.
  char upper[WORD_SIZE];
  size_t length = std::strlen(name);
  if (length >= sizeof upper) return -1;
  for (size_t i = 0; i <= length; ++i) {
    char c = name[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  for (int i = 0; i <= KEY_FUNCTION_ROWS; ++i) {
    if (std::strcmp(key_functions[i].name, upper) == 0) return i;
  }
  return -1;
}

const char* key_function_name(KeyFunction function) {
  if (function == nullptr) return nullptr;
  for (int i = 0; i < KEY_FUNCTION_ROWS; ++i) {
    if (key_functions[i].function == function) return key_functions[i].name;
  }
  return nullptr;
}

namespace {

struct DefaultBinding {
  KeyCode code;
  KeyFunction function;
};

const DefaultBinding default_bindings[] = {
    {328, CURSORUP},      // UP
    {336, CURSORDOWN},    // DOWN
    {331, CURSORLEFT},    // LEFT
    {333, CURSORRIGHT},   // RIGHT
    {338, CURSORTOGGLE},  // INSERT
    {339, DELETE},        // DEL
    {327, HOME},          // HOME
    {335, END},           // END
    {329, PAGEUP},        // PGUP
    {337, PAGEDOWN},      // PGDN
    {373, CLREOL},        // C_END
    {388, TOP},           // C_PGUP
    {374, BOTTOM},        // C_PGDN
    {316, REFRESH},       // F2
    {317, QUIT},          // F3
    {318, SDATE},         // F4
    {319, SNAMEEXT},      // F5
    {320, SSIZE},         // F6
    {321, PAGEUP},        // F7
    {322, PAGEDOWN},      // F8
    {27, RESETLINE},      // ESCAPE
    {8, BACKSPACE},       // BKSP
    {13, EXECUTE},        // ENTER
    {9, TAB},             // TAB
    {271, BACKTAB},       // S_TAB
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
  for (;;) {
    KeyEvent event = read_key_event();
    current_key = event.code;
    if (event.pasted) {
      // Pasted text is only ever typed, so a paste cannot run a command.
      if (current_key > 31 && current_key < 256) type_char(current_key);
    } else if (key_bindings[current_key].function != nullptr) {
      key_bindings[current_key].function();
    } else if (current_key > 31 && current_key < 256) {
      type_char(current_key);
    }
    if (quit_requested != 0) return;
  }
}

void free_key_arguments() {
  for (KeyBinding& binding : key_bindings) {
    std::free(binding.argument);
    binding.argument = nullptr;
  }
}
