// The commands typed on the lines of the list: what a line holds, and
// whether the next ENTER would run it (a pending command).
#pragma once

#include "core/limits.h"

// The command text typed on line index into command_text (PREFIX_SIZE
// bytes): its typed columns from the first to the last, any column between
// them that was not typed read as a blank, without blanks at the ends.
// Empty when nothing was typed.
void typed_command(int index, char* command_text);

// True when the Cmd field of line index (a built line) is all blanks.
bool cmd_field_blank(int index);

// The command that line index runs when the batch reaches it, into
// command_text (PREFIX_SIZE bytes), last being the last prefix command by
// then ("=" repeats it). False when it runs none: a line never read, a
// blank Cmd field, nothing typed, "..", a vanished entry, "*" (passed over),
// "?" (a recall), or "=" with nothing to repeat.
bool command_of_line(int index, const char* last, char* command_text);

// True when line index holds a command that the next ENTER would run on it.
bool holds_command(int index);

// How many lines of the list hold a command, on screen or not.
int pending_count();
