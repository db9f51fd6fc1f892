#include "keyboard/key_bindings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "commands/interpreter.h"
#include "commands/prefix_commands.h"
#include "keyboard/key_codes.h"
#include "keyboard/read_key.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "screen/scrolling.h"
#include "screen/sort_commands.h"
#include "textutil/table_checks.h"

constexpr KeyFunctionRow key_functions[KEY_FUNCTION_ROWS + 1] = {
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

namespace {

// A lost row leaves the bound padded with empty rows, so the end row would
// not be where KEY_FUNCTION_ROWS says. (Whether a function is null cannot be
// asked at compile time in a sanitizer build; the names tell enough.)
constexpr bool function_rows_sound() {
  return key_functions[KEY_FUNCTION_ROWS].name != nullptr &&
         std::string_view(key_functions[KEY_FUNCTION_ROWS].name) == "NULL" &&
         key_functions[KEY_FUNCTION_ROWS].function == nullptr;
}

static_assert(function_rows_sound(), "the end row misplaced");
// The end row's NULL is a name too: no function may take it.
static_assert(names_filled_and_unique(key_functions, KEY_FUNCTION_ROWS + 1, &KeyFunctionRow::name),
              "a key function name left empty or written twice");

}  // namespace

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

const char* current_key_argument() {
  if (current_key < 0 || current_key >= KEY_CODES) return "";
  const char* argument = key_bindings[current_key].argument;
  return argument != nullptr ? argument : "";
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

void free_key_arguments() {
  for (KeyBinding& binding : key_bindings) {
    std::free(binding.argument);
    binding.argument = nullptr;
  }
}
