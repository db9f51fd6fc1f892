// Placeholder: filled in by the part that owns this file.
#include "commands/navigation.h"

void goto_line([[maybe_unused]] const char* command_word) {}
void scroll_by([[maybe_unused]] int16_t amount) {}
void locate_target([[maybe_unused]] char* line) {}
void change_directory([[maybe_unused]] char* rest) {}
