// Placeholder: filled in by the part that owns this file.
#include "screen/painting.h"

const char TITLE_TEXT[] = "";
const char COLUMN_TITLES[] = "";
const char WORKING_TEXT[] = "";
void init_screen() {}
void put_text_at([[maybe_unused]] int col, [[maybe_unused]] int row, [[maybe_unused]] const char* text) {}
void show_working() {}
void paint_header() {}
void paint_mode() {}
void paint_status() {}
void paint_reserved() {}
void paint_command_line() {}
void paint_file_area() {}
void paint_screen() {}
void apply_new_size() {}
