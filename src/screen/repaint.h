// Whole-screen repaints that end with the cursor sent home: above both the
// painting and the editing keys, which they use.
#pragma once

// The break request: repaints the whole screen and sends the cursor home.
void on_break();

// The terminal's size changed: screen_rows, command_row and last_file_row
// are set anew, the whole screen is repainted and the cursor goes home.
void apply_new_size();
