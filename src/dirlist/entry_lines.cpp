// Placeholder: filled in by the part that owns this file.
#include "dirlist/entry_lines.h"

const char* const month_names[13] = {};
void format_entry_line([[maybe_unused]] char* dest, [[maybe_unused]] int index) {}
void format_date_text([[maybe_unused]] char* dest, [[maybe_unused]] uint16_t date) {}
void format_time_text([[maybe_unused]] char* dest, [[maybe_unused]] uint16_t time) {}
void rebuild_lines() {}
const char NO_FILES_TEXT[] = "";
