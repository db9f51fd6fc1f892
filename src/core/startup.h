// Start-up, the profile, the break request and shut-down.
#pragma once

void init_defaults();
void read_profile(const char* program_path);

// The break request: repaints the whole screen and sends the cursor home.
void on_break();

// The main sequence; returns the exit status.
int zenlo_main(int argc, char** argv);

extern const char BANNER_TEXT[];  // "Zenlo V2.0 ..."
