// The key functions by name: what DEF can bind a key to and QUERY shows.
#pragma once

#include "core/globals.h"

struct KeyFunctionRow {
  const char* name;
  KeyFunction function;  // nullptr in the end row "NULL"
};

constexpr int KEY_FUNCTION_ROWS = 38;
extern const KeyFunctionRow key_functions[KEY_FUNCTION_ROWS + 1];  // ended by {"NULL", nullptr}

// The row index of the first row named name (upper-cased), the end row
// included (KEY_FUNCTION_ROWS for "NULL"), or -1.
int key_function_index(const char* name);

// The name of the first row with this function, or nullptr.
const char* key_function_name(KeyFunction function);
