// Placeholder: filled in by the part that owns this file.
#include "commands/interpreter.h"

void execute_command() {}
void show_error([[maybe_unused]] const char* text) {}
void begin_plain_output() {}
void pause_if_needed() {}
void EXECUTE() {}
void CMND() {}
void RETRIEVE() {}
