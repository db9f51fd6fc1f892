#include "screen/repaint.h"

#include "core/globals.h"
#include "screen/editing.h"
#include "screen/painting.h"

void on_break() {
  paint_screen();
  CURSORHOME();
}

void apply_new_size() {
  read_terminal_size();
  lay_out_screen();
  paint_screen();
  CURSORHOME();
  // The place CURSORHOME remembered may lie outside the new file area, even
  // beyond the last row; CURSORFLIP must not take the cursor there.
  if (saved_row != command_row && (saved_row < FIRST_FILE_ROW || saved_row > last_file_row)) {
    saved_col = COMMAND_COL;
    saved_row = command_row;
  }
}
