// Reading the cells of a libvterm screen: text, colours and attributes.
// Columns and rows are 1-based.
#pragma once

#include <vterm.h>

#include <string>

// The cell's characters in UTF-8; " " for an empty cell or the second
// half of a wide character.
std::string vterm_cell_text(VTermScreen* screen, int col, int row);
// The palette index 0..15 of the cell's foreground (or background), -1 for
// the default, -2 for another colour.
int vterm_cell_color(VTermScreen* screen, VTermState* state, int col, int row, bool background);
bool vterm_cell_bold(VTermScreen* screen, int col, int row);
bool vterm_cell_blink(VTermScreen* screen, int col, int row);
