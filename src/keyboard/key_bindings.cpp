// Placeholder: filled in by the part that owns this file.
#include "keyboard/key_bindings.h"

const KeyFunctionRow key_functions[KEY_FUNCTION_ROWS + 1] = {};
int key_function_index([[maybe_unused]] const char* name) { return {}; }
const char* key_function_name([[maybe_unused]] KeyFunction function) { return {}; }
void init_key_bindings() {}
void key_loop() {}
void free_key_arguments() {}
