// Placeholder: filled in by the part that owns this file.
#include "textutil/display_text.h"

std::string plain_safe_text([[maybe_unused]] const char* text) { return {}; }
std::string screen_safe_text([[maybe_unused]] const char* text) { return {}; }
