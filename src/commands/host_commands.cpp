// Placeholder: filled in by the part that owns this file.
#include "commands/host_commands.h"

void run_host_command([[maybe_unused]] char* text) {}
void int2e_execute([[maybe_unused]] const char* text) {}
