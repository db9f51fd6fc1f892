// Placeholder: filled in by the part that owns this file.
#include "textutil/matching.h"

int wildcard_match([[maybe_unused]] const char* name, [[maybe_unused]] const char* pattern) { return {}; }
int match_selection([[maybe_unused]] const char* name, [[maybe_unused]] char* expression) { return {}; }
