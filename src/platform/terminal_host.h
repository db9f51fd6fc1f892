// Host commands on the real terminal: run in the foreground while Zenlo
// waits, and the terminal's foreground taken back afterwards. The caller
// has given the terminal its normal mode first.
#pragma once

#include "platform/platform.h"

// Runs text with /bin/sh -c (an empty text: the user's shell,
// interactively), with pieces as its reserved variables, and waits until
// it has ended.
// directory: where it runs, or empty for the process's own directory.
CommandEnd run_host_command(const char* text, const CommandPieces& pieces, CommandStatus* status,
                            const std::string& directory);

// Makes Zenlo's own process group the terminal's foreground again. An
// interactive shell with job control puts itself there; killed, it cannot
// give the terminal back, and Zenlo, left in the background, would be
// stopped by its next change of the terminal.
void take_terminal_back();
