// :n, numbers, /text and CD.
#pragma once

#include <cstdint>

// Shows entry n of ":n" (numbered from 1) at the top, clamped into the list;
// sets area_dirty and list_moved.
void goto_line(const char* command_word);

// Moves top_line by amount, clamped into the list; sets area_dirty and
// list_moved.
void scroll_by(long long amount);

// line begins with '/' and lives in a buffer of COMMAND_LINE_SIZE bytes; it
// becomes the search pattern "*TEXT*". Shows the next entry whose display
// line matches at the top (the search starts below top_line, or at entry 0
// when top_line is 0), or reports "Target not found".
void locate_target(char* line);

// Removes the blanks of rest (except between double quotes, which are
// dropped), applies it as the file specification and lists the directory
// again; sets list_moved.
void change_directory(char* rest);
