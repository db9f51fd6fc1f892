#include "screen/scrolling.h"

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/editing.h"
#include "screen/painting.h"

namespace {
// A page step keeps the last row of one page as the first of the next. On a
// screen with a single file row that would be no step at all, and the page
// keys would never move; they move by one row there.
int page_step() {
  int step = last_file_row - FIRST_FILE_ROW;
  return step < 1 ? 1 : step;
}

// An empty list leaves top_line at -1, which the status shows as line 0.
int last_top_line() { return file_count - 1; }

void show_scrolled() {
  paint_file_area();
  paint_status();
  CURSORHOME();
}
}  // namespace

void PAGEUP() {
  top_line -= page_step();
  if (top_line < 0) top_line = 0;
  show_scrolled();
}

void PAGEDOWN() {
  top_line += page_step();
  if (top_line >= file_count) top_line = last_top_line();
  show_scrolled();
}

void TOP() {
  top_line = 0;
  show_scrolled();
}

void BOTTOM() {
  top_line = last_top_line();
  show_scrolled();
}

void ONELINEUP() {
  top_line -= 1;
  if (top_line < 0) top_line = 0;
  show_scrolled();
}

void ONELINEDOWN() {
  top_line += 1;
  if (top_line >= file_count) top_line = last_top_line();
  show_scrolled();
}

void REFRESH() {
  show_working();
  // A list kept (no descriptor to read the directory with) keeps its
  // order and what was typed on its lines.
  if (scan_directory()) {
    sort_compare = nullptr;
    rebuild_lines();
  }
  paint_screen();
  CURSORHOME();
}

void QUIT() { quit_requested = 1; }
