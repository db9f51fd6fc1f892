/*
 * Reads the current key's argument text and releases every such text, nulling each pointer so a
 * repeated release is harmless.
 */
#include "keyboard/key_bindings.h"

#include <cstdlib>

const char* current_key_argument() {
  if (current_key < 0 || current_key >= KEY_CODES) return "";
  const char* argument = key_bindings[current_key].argument;
  return argument != nullptr ? argument : "";
}

void free_key_arguments() {
  for (KeyBinding& binding : key_bindings) {
    std::free(binding.argument);
    binding.argument = nullptr;
  }
}
