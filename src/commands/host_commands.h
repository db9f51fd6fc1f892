// Running host commands through /bin/sh.
#pragma once

#include "platform/platform.h"

// Trims text in place, echoes it (">>> text") on the plain screen and runs
// it with pieces as its reserved variables; an empty text enters the host
// subset (the user's shell). shown, when given, is what the echo shows
// instead of text: the command with its pieces in place, quoted. Returns
// COMMAND_INTERRUPTED when an interrupt ended the command.
CommandEnd run_host_command(char* text, const CommandPieces& pieces = {},
                            const char* shown = nullptr);

// Why the last run_host_command ran nothing (the directory moved away from
// its name, or has none; no shell could be started), or nullptr.
const char* host_command_refusal();

// Hands a command to the resident shell, to run in the directory Zenlo is
// in, and says so on the plain screen when the shell ended or stopped
// answering.
CommandEnd int2e_execute(const char* text, const CommandPieces& pieces = {});
