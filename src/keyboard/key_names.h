// The table of key names and their key codes, built from the list in
// keyboard/key_codes.h.
#pragma once

#include "core/globals.h"

struct KeyName {
  const char* name;
  KeyCode code;  // -1 in the end row
};

constexpr int KEY_NAME_ROWS = 168;
extern const KeyName key_names[KEY_NAME_ROWS + 1];  // ended by {"", -1}

// The code of the first row whose name equals name (already upper-cased), or -1.
KeyCode key_code_of(const char* name);

// The name of the first row with this code, or nullptr.
const char* key_name_of(KeyCode code);
