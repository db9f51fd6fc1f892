// The command-line interpreter, EXECUTE, CMND, RETRIEVE and the messages
// on the plain screen.
#pragma once

// Interprets command_line (trimmed in place).
void execute_command();

// The words of the command table, in its order; nullptr past the last.
const char* command_word(int index);
// True when no prefix command runs after the command line text: it starts
// with CHECK, RESETALL or QUIT, or, while GLOBAL is OFF, with a command
// that always moves the list (a sort, TOP, REFRESH...).
bool command_runs_no_batch(const char* text);
// The usage line of the same row ("CD spec", "TRANSLATE ON|OFF").
const char* command_usage(int index);

// Shows "\n\aError: \"text\"\n" on the plain screen, clearing it first when
// screen_dirty is clear; sets screen_dirty and pause_pending.
void show_error(const char* text);

// Clears the plain screen unless screen_dirty is set, then sets
// screen_dirty and pause_pending: the start of every plain-screen output.
void begin_plain_output();

// When pause_pending: the press-any-key prompt and one key.
void pause_if_needed();

// False when current_dir no longer names the directory commands run in:
// the bell has rung, current_dir now names the real one and the screen is
// repainted; the caller runs nothing.
bool working_dir_confirmed();

// ENTER for an EXEC key that put its text on line index: that line runs
// without the question of CONFIRM ON, which asks about the others.
void execute_key_line(int index);

// Key functions.
void EXECUTE();
void CMND();
void RETRIEVE();
