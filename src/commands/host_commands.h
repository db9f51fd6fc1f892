// Running host commands through /bin/sh.
#pragma once

// Trims text in place, echoes it (">>> text") on the plain screen and runs
// it; an empty text enters the host subset (the user's shell).
void run_host_command(char* text);

// Hands a command to the resident shell, to run in current_dir, and says
// so on the plain screen when the shell ended or stopped answering.
void int2e_execute(const char* text);
