// The default key bindings and the key loop, which runs the bound key
// functions of every floor below.
#pragma once

void init_key_bindings();  // clears all bindings, installs the defaults
void key_loop();           // runs until quit_requested after a key
