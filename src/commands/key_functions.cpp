#include "commands/key_functions.h"

#include <cstring>
#include <string_view>

#include "commands/batch_check.h"
#include "commands/interpreter.h"
#include "commands/prefix_commands.h"
#include "screen/editing.h"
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
    {"RESETALL", RESETALL},
    {"CHECK", CHECK},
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
