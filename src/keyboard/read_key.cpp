// Placeholder: filled in by the part that owns this file.
#include "keyboard/read_key.h"

KeyCode read_key() { return {}; }
KeyEvent read_key_event() { return {}; }
void reset_key_input() {}
