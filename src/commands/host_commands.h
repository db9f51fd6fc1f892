// Running host commands through /bin/sh.
#pragma once

// Trims text in place, echoes it (">>> text") on the plain screen and runs
// it; an empty text enters the host subset (the user's shell).
void run_host_command(char* text);

// Hands a command of at most 129 characters to the resident shell through
// the length-byte record.
void int2e_execute(const char* text);

constexpr int INT2E_MAX = 129;
