// Start-up, the profile and shut-down.
#pragma once

#include <string>

#include "profile.h"

void init_defaults();

// The main sequence; returns the exit status.
int zenlo_main(int argc, char** argv);

// Takes over the terminal, runs body on it and gives the terminal back, also
// when an exception ends body (which then ends the program as an abort).
// Refuses what is no usable terminal with a line on standard error and 1.
int run_on_terminal(int argc, char** argv, int (*body)(int, char**));

// The main sequence from the defaults to the banner, on the installed
// platform (zenlo_main adds the terminal's checks around it).
int run_zenlo(int argc, char** argv);

// The words after the program name, joined without separators, whole.
std::string join_program_words(int argc, char** argv);

extern const char BANNER_TEXT[];  // "Zenlo V2.0 ..."
