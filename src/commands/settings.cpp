// Placeholder: filled in by the part that owns this file.
#include "commands/settings.h"

const ColorArea color_areas[COLOR_AREA_ROWS + 1] = {};
const char* const color_names[16] = {};
void set_color([[maybe_unused]] char* rest) {}
void set_switch([[maybe_unused]] const char* command_word, [[maybe_unused]] int* switch_variable, [[maybe_unused]] char* rest) {}
void set_reserved_line([[maybe_unused]] int line, [[maybe_unused]] char* rest) {}
