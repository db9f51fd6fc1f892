// The screen layout and the painting of each area.
#pragma once

#include <string>

extern const char TITLE_TEXT[];          // 22 characters beginning " ZENLO 2.0"
extern const char* const COLUMN_TITLES;  // row 2, the titles of LIST_COLUMNS
extern const char WORKING_TEXT[];        // " ** WORKING ** "
extern const char TOO_SMALL_TEXT[];      // all that a terminal of fewer than 5 rows shows

// "Path = ", the directory and the pattern in exactly cells cells: when the
// path does not fit, its end, after "..." that marks what was left out.
std::string header_path_text(int cells);

// Sets screen_rows, screen_cols and screen_too_small from the terminal's size.
void read_terminal_size();

// Sets screen_rows from the terminal's height and lays the screen out.
void init_screen();

// The one place the layout is worked out from screen_rows and
// reserved_count: the status on the last row, the command line above it,
// the reserved lines above that, and the file area from FIRST_FILE_ROW down
// to last_file_row. On a screen too short for all, the reserved lines give
// way (the second first) so that one file row stays.
void lay_out_screen();

// Writes text at (col, row) in the current colour; nothing beyond it is cleared.
void put_text_at(int col, int row, const char* text);

// Draws the typed columns of line index again over screen row row in
// color: a pending command's are in reverse video (PENDING), so that a
// command the next ENTER will run is never taken for the list's own text.
void mark_pending_columns(int index, int row, int color);

void show_working();
void paint_header();
void paint_mode();
void paint_status();
// Shows what a command did behind the status fields, where room is left,
// until the first key; text must stay valid that long.
void show_status_result(const char* text);
// Takes the notice (and a result) off the status line and paints the
// status there again.
void end_status_notice();
void paint_reserved();
void paint_command_line();
void paint_file_area();
// Writes the display line of entry index on row, in the current colour; on
// a terminal wider than the layout also what lies beyond it (the rest of the
// long name, or blanks), so that no text of an earlier line stays there.
void paint_file_row(int index, int row);
void paint_screen();
