// Key bindings, the table of key functions, and the key loop.
#pragma once

#include "core/globals.h"

struct KeyFunctionRow {
  const char* name;
  KeyFunction function;  // nullptr in the end row "NULL"
};

constexpr int KEY_FUNCTION_ROWS = 36;
extern const KeyFunctionRow key_functions[KEY_FUNCTION_ROWS + 1];  // ended by {"NULL", nullptr}

// The row index of the first row named name (upper-cased), the end row
// included (KEY_FUNCTION_ROWS for "NULL"), or -1.
int key_function_index(const char* name);

// The name of the first row with this function, or nullptr.
const char* key_function_name(KeyFunction function);

// The argument text bound to current_key, or "" when it has none.
const char* current_key_argument();

void init_key_bindings();   // clears all bindings, installs the defaults
void key_loop();            // runs until quit_requested after a key
void free_key_arguments();  // releases every argument text
