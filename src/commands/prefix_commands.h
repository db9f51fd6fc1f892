// Prefix commands typed into Cmd fields, EXEC and EXEC/ZENLO.
#pragma once

#include <string>

void process_prefix_commands();

// Expands the / codes of a command text for entry index into the command
// that runs, quoting every substituted piece for /bin/sh.
std::string expand_prefix_command(const char* command_text, int index);

// A piece quoted for /bin/sh when it holds a character outside
// A-Z a-z 0-9 _ . / + , : @ % -.
std::string shell_quote(const std::string& piece);

// Key functions.
void EXEC();
void EXEC_ZENLO();
