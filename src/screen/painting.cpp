#include "screen/painting.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "textutil/strings.h"

const char TITLE_TEXT[] = " ZENLO 2.0 for Linux  ";
const char COLUMN_TITLES[] = " Cmd      Name     Ext     Size      Date         Time";
const char WORKING_TEXT[] = " ** WORKING ** ";

static_assert(sizeof TITLE_TEXT - 1 == 22, "the title covers columns 59..80");
static_assert(sizeof COLUMN_TITLES - 1 == 54, "the column titles are 54 characters");
static_assert(sizeof WORKING_TEXT - 1 == 15, "the indicator covers columns 33..47");

namespace {
constexpr int HEADER_WIDTH = 78;
constexpr int TITLE_COL = 59;
constexpr int WORKING_COL = 33;
constexpr int STATUS_COL = 15;

// Start-up refuses terminals below the minimum; a later resize can still
// report fewer rows, and the layout is kept whole rather than folded.
int usable_height() {
  int rows = platform().screen_height();
  return rows < MIN_SCREEN_ROWS ? MIN_SCREEN_ROWS : rows;
}
}  // namespace

void init_screen() {
  screen_rows = usable_height();
  lay_out_screen();
}

void lay_out_screen() {
  command_row = screen_rows - 1;
  // The reserved lines take rows only as long as one file row stays.
  int room = command_row - 1 - FIRST_FILE_ROW;
  int shown = reserved_count < room ? reserved_count : (room < 0 ? 0 : room);
  last_file_row = command_row - 1 - shown;
}

void put_text_at(int col, int row, const char* text) {
  platform().move_cursor(col, row);
  platform().write_text(text);
}

void show_working() {
  platform().set_cursor_shape(CURSOR_HIDDEN);
  platform().set_text_color(color_working);
  put_text_at(WORKING_COL, 1, WORKING_TEXT);
  // The work that follows draws nothing until it ends.
  platform().flush();
}

void paint_header() {
  platform().set_text_color(color_header);
  // current_dir can be as long as any path, so the text is built in full
  // and only then cut to the header's width.
  static char text[sizeof "Path = " + PATH_SIZE + PATTERN_SIZE];
  snprintf(text, sizeof text, "Path = %s%s", current_dir, file_pattern);
  pad_right(text, HEADER_WIDTH);
  put_text_at(1, 1, text);
  put_text_at(TITLE_COL, 1, TITLE_TEXT);
  platform().set_text_color(color_reserved);
  put_text_at(1, 2, COLUMN_TITLES);
}

void paint_mode() {
  platform().set_text_color(color_cursormode);
  put_text_at(1, screen_rows, insert_mode ? "Insert    " : "Overstrike");
}

void paint_status() {
  platform().set_text_color(color_status);
  if (status_notice != nullptr) {
    put_text_at(STATUS_COL, screen_rows, status_notice);
    return;
  }
  char text[100];
  snprintf(text, sizeof text, "Line = %-4u    Files = %-4u    Total Size = %" PRIu64 " Bytes",
           static_cast<unsigned>(top_line + 1), static_cast<unsigned>(status_file_count),
           total_size);
  put_text_at(STATUS_COL, screen_rows, text);
}

void end_status_notice() {
  if (status_notice == nullptr) return;
  status_notice = nullptr;
  platform().set_text_color(color_status);
  platform().move_cursor(STATUS_COL, screen_rows);
  platform().clear_to_end_of_row();
  paint_status();
}

void paint_reserved() {
  // In the rows the layout left them, first line first.
  int row = last_file_row + 1;
  platform().set_text_color(color_reserved);
  for (const char* text : reserved_text) {
    if (text[0] == '\0' || row >= command_row) continue;
    put_text_at(1, row, text);
    ++row;
  }
}

void paint_command_line() {
  platform().set_text_color(color_arrow);
  put_text_at(1, command_row, "====>");
  platform().set_text_color(color_cmdline);
  pad_right(command_line, COMMAND_EDIT_WIDTH);
  put_text_at(COMMAND_COL, command_row, command_line);
}

void paint_file_area() {
  platform().set_cursor_shape(CURSOR_HIDDEN);
  platform().set_text_color(color_filearea);
  int next_row;
  if (file_count == 0) {
    // On a screen too short for any file row the line would land on the
    // reserved lines or the command line.
    if (last_file_row >= FIRST_FILE_ROW) put_text_at(1, FIRST_FILE_ROW, line_table[0]);
    last_listed_row = FIRST_FILE_ROW - 1;
    next_row = FIRST_FILE_ROW + 1;
  } else {
    int row = FIRST_FILE_ROW;
    for (int i = top_line; row <= last_file_row && i >= 0 && i < file_count; ++i, ++row) {
      put_text_at(1, row, line_table[i]);
    }
    last_listed_row = row - 1;
    next_row = row;
  }
  for (int row = next_row; row <= last_file_row; ++row) {
    platform().move_cursor(1, row);
    platform().clear_to_end_of_row();
  }
}

void paint_screen() {
  platform().set_text_color(GREEN);
  platform().clear_screen();
  platform().set_cursor_shape(CURSOR_HIDDEN);
  paint_header();
  paint_file_area();
  paint_reserved();
  paint_command_line();
  paint_mode();
  paint_status();
}

void on_break() {
  paint_screen();
  CURSORHOME();
}

void apply_new_size() {
  screen_rows = usable_height();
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
