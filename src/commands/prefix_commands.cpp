// Placeholder: filled in by the part that owns this file.
#include "commands/prefix_commands.h"

void process_prefix_commands() {}
std::string expand_prefix_command([[maybe_unused]] const char* command_text, [[maybe_unused]] int index) { return {}; }
std::string shell_quote([[maybe_unused]] const std::string& piece) { return {}; }
void EXEC() {}
void EXEC_ZENLO() {}
