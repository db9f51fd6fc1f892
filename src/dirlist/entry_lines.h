// The 79-column display line of each entry.
#pragma once

#include <cstdint>
#include <string>

#include "dirlist/line_columns.h"

extern const char* const month_names[13];  // [1..12] "Jan".."Dec"; [0] for bad months

// Writes the display line of entry index (room for 80 characters + NUL),
// in the columns of LIST_COLUMNS.
void format_entry_line(char* dest, int index);

// The same in the columns of another table: a layout is a table, read by
// this one formatter.
void format_entry_line_in(ColumnTable columns, char* dest, int index);

// Makes line_table format the lines of its entries with format_entry_line.
// Start-up does it, and so does whatever sets up state without start-up.
void install_line_format();

// The long name of entry index as its line shows it from column + 1 (its
// 0-based column), uncut; false when the line shows none. A terminal wider
// than the line shows the part that the line cuts off at column 79.
bool long_name_of(int index, int* column, std::string* text);
void format_date_text(char* dest, uint16_t date);  // 14 characters
void format_time_text(char* dest, uint16_t time);  // 11 characters

// Rebuilds the display line of entry index from its entry; nothing on it
// counts as typed any more.
void rebuild_line(int index);

// Puts the no-files line in line_table[0], nothing on it typed.
void set_no_files_line();

// Rebuilds every display line (or the no-files line) and clears every typed
// mark; top_line becomes 0.
void rebuild_lines();

extern const char NO_FILES_TEXT[];  // "          ** No files match search criteria **"
