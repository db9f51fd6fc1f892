// Placeholder: filled in by the part that owns this file.
#include "core/startup.h"

void init_defaults() {}
void read_profile([[maybe_unused]] const char* program_path) {}
void on_break() {}
int zenlo_main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) { return {}; }
const char BANNER_TEXT[] = "";
