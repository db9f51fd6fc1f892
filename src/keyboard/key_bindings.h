// The arguments of the key bindings (the texts of CMND, EXEC and
// EXEC/ZENLO).
#pragma once

#include "core/globals.h"

// The argument text bound to current_key, or "" when it has none.
const char* current_key_argument();

void free_key_arguments();  // releases every argument text
