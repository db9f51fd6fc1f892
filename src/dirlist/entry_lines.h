// The 79-character display line of each entry.
#pragma once

#include <cstdint>

extern const char* const month_names[13];  // [1..12] "Jan".."Dec"; [0] for bad months

// Writes the display line of entry index (room for 80 characters + NUL).
void format_entry_line(char* dest, int index);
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
