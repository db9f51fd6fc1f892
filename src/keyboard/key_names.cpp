// Placeholder: filled in by the part that owns this file.
#include "keyboard/key_names.h"

const KeyName key_names[KEY_NAME_ROWS + 1] = {};
KeyCode key_code_of([[maybe_unused]] const char* name) { return {}; }
const char* key_name_of([[maybe_unused]] KeyCode code) { return {}; }
