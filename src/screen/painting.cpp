#include "screen/painting.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/line_columns.h"
#include "dirlist/typed_commands.h"
#include "platform/platform.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"

namespace {
// Over the columns of the display lines, from the same table.
constexpr TitlesRow LIST_TITLES = titles_row(LIST_COLUMNS);
}  // namespace

const char TITLE_TEXT[] = " ZENLO 2.0 for Linux  ";
const char* const COLUMN_TITLES = LIST_TITLES.text;
const char WORKING_TEXT[] = " ** WORKING ** ";

static_assert(sizeof TITLE_TEXT - 1 == 22, "the title covers columns 59..80");
static_assert(sizeof WORKING_TEXT - 1 == 15, "the indicator covers columns 33..47");

const char TOO_SMALL_TEXT[] = "The terminal is too small: Zenlo needs 5 rows";

namespace {
constexpr int LAYOUT_WIDTH = 80;
constexpr int TITLE_WIDTH = 22;
constexpr int WORKING_COL = 33;
constexpr int STATUS_COL = 15;
const char LEFT_OUT_MARK[] = "...";
// Where the path stands when the listed directory has none the system can
// tell: the list is still of that directory.
const char NO_PATH_TEXT[] = "(directory without a path)/";

// The layout's 80 columns, or the terminal's when it is wider.
int layout_width() { return screen_cols > LAYOUT_WIDTH ? screen_cols : LAYOUT_WIDTH; }

bool wider_than_layout() { return screen_cols > LAYOUT_WIDTH; }

// On a terminal wider than the layout, the part of a long name that its
// line cuts at column 79 is shown beyond it: the long name is drawn again,
// whole, where the line has it. Not on a line with typed text, nor on one
// whose text an edit has moved (a deletion), whose columns no longer hold
// the name there.
void paint_long_name_beyond(int index, int row) {
  int column;
  std::string name;
  if (!long_name_of(index, &column, &name) || column >= LINE_LENGTH) return;
  const bool* typed = line_typed[index];
  for (int k = 0; k < LINE_SIZE; ++k)
    if (typed[k]) return;
  char built[LINE_SIZE];
  format_entry_line(built, index);
  if (std::strcmp(built, line_table[index]) != 0) return;
  put_text_at(column + 1, row, fit_cells(name.c_str(), screen_cols - column).c_str());
}
}  // namespace

// Below the fewest rows the layout is not drawn at all (one line says so),
// but its geometry is kept whole rather than folded.
void read_terminal_size() {
  const int rows = platform().screen_height();
  screen_too_small = rows < MIN_SCREEN_ROWS;
  screen_rows = screen_too_small ? MIN_SCREEN_ROWS : rows;
  screen_cols = platform().screen_width();
}

void init_screen() {
  read_terminal_size();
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

std::string header_path_text(int cells) {
  // A directory that was moved where no path reaches it has none to show.
  const bool no_path = current_dir[0] == '\0' && current_dir_identity.inode != 0;
  const std::string path = (no_path ? NO_PATH_TEXT : current_dir) + std::string(file_pattern);
  std::string text = "Path = ";
  const int room = cells - text_cells(text.c_str());
  if (text_cells(path.c_str()) <= room) {
    text += path;
  } else {
    // The end of the path matters most: the current directory's own name.
    text += LEFT_OUT_MARK;
    text += tail_cells(path.c_str(), room - text_cells(LEFT_OUT_MARK));
  }
  const int used = text_cells(text.c_str());
  if (used < cells) text.append(static_cast<size_t>(cells - used), ' ');
  return text;
}

void paint_header() {
  platform().set_text_color(color_header);
  // The title stands at the right end of the layout; the path has the
  // columns before it.
  const int title_col = layout_width() - TITLE_WIDTH + 1;
  put_text_at(1, 1, header_path_text(title_col - 1).c_str());
  put_text_at(title_col, 1, TITLE_TEXT);
  platform().set_text_color(color_reserved);
  put_text_at(1, 2, COLUMN_TITLES);
}

void paint_mode() {
  platform().set_text_color(color_cursormode);
  put_text_at(1, screen_rows, insert_mode ? "Insert    " : "Overstrike");
}

namespace {

// "46.2 MiB": a size in the binary unit that keeps it short.
std::string size_in_units(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const UNITS[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  while (value >= 1024.0 && unit < 5) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
  return text;
}

}  // namespace

void paint_status() {
  platform().set_text_color(color_status);
  if (status_notice != nullptr) {
    put_text_at(STATUS_COL, screen_rows, status_notice);
    return;
  }
  // The line number keeps the width of the largest one the list has, so
  // moving in a long list never moves the fields behind it.
  const unsigned files = static_cast<unsigned>(status_file_count);
  const int line_width = std::max(4, snprintf(nullptr, 0, "%u", files));
  char fields[80];
  snprintf(fields, sizeof fields, "Line = %-*u    Files = %-4u    Total Size = ", line_width,
           static_cast<unsigned>(top_line + 1), files);
  const std::string in_bytes = std::to_string(total_size) + " Bytes";
  std::string text = fields + in_bytes;
  const int pending = pending_count();
  if (pending > 0) {
    // The pending count is never left out: where the row is short, the
    // total goes to units first, then the count to its short form.
    const int room = LINE_LENGTH - STATUS_COL + 1;
    const std::string count = std::to_string(pending);
    const std::string in_units = size_in_units(total_size);
    const std::string forms[] = {
        fields + in_bytes + "   Pending = " + count,
        fields + in_units + "   Pending = " + count,
        fields + in_units + "   P=" + count,
    };
    text = fields + in_units + " P=" + count;
    for (const std::string& form : forms) {
      if (static_cast<int>(form.size()) <= room) {
        text = form;
        break;
      }
    }
  }
  // What a command did, only where room is left, with the total in units
  // if that makes the room.
  if (status_result != nullptr) {
    const int room = LINE_LENGTH - STATUS_COL + 1;
    std::string with_result = text + "   " + status_result;
    if (static_cast<int>(with_result.size()) > room && pending == 0)
      with_result = fields + size_in_units(total_size) + "   " + status_result;
    if (static_cast<int>(with_result.size()) <= room) text = with_result;
  }
  put_text_at(STATUS_COL, screen_rows, text.c_str());
  // What a longer status left behind goes; the rest of the row stays.
  const int end = STATUS_COL + static_cast<int>(text.size()) - 1;
  for (int col = end + 1; col <= status_end_col; ++col) platform().write_char(' ');
  status_end_col = end;
}

void show_status_result(const char* text) {
  status_result = text;
  paint_status();
}

void end_status_notice() {
  if (status_result != nullptr) {
    status_result = nullptr;
    if (status_notice == nullptr) paint_status();
  }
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
  pad_cells(command_line, COMMAND_EDIT_WIDTH, sizeof command_line);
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
    for (int i = top_line; row <= last_file_row && i >= 0 && i < file_count; ++i, ++row)
      paint_file_row(i, row);
    last_listed_row = row - 1;
    next_row = row;
  }
  for (int row = next_row; row <= last_file_row; ++row) {
    platform().move_cursor(1, row);
    platform().clear_to_end_of_row();
  }
}

namespace {}  // namespace

void mark_pending_columns(int index, int row, int color) {
  const char* line = line_table[index];
  const bool* typed = line_typed[index];
  platform().set_text_color(color);
  int col = 1;
  size_t at = 0;
  while (line[at] != '\0') {
    const ShownChar c = shown_char(line + at);
    const int cells = c.replaced ? c.bytes : c.cells;
    if (typed[at]) {
      const std::string text(line + at, static_cast<size_t>(c.bytes));
      put_text_at(col, row, text.c_str());
    }
    col += cells;
    at += static_cast<size_t>(c.bytes);
  }
  platform().set_text_color(color_filearea);
}

namespace {}  // namespace

namespace {

// The cells of a failed command's mark at the start of line index ("*1",
// "*INT"): Zenlo's own text, never typed; 0 when the line has none.
int failure_mark_cells(int index) {
  const char* line = line_table[index];
  const bool* typed = line_typed[index];
  if (line[0] != '*' || typed[0] || line[1] == ' ' || line[1] == '\0' || typed[1]) return 0;
  int cells = 1;
  while (cells < CMD_WIDTH && line[cells] != ' ' && line[cells] != '\0' && !typed[cells]) ++cells;
  return cells;
}

}  // namespace

void paint_file_row(int index, int row) {
  put_text_at(1, row, line_table[index]);
  if (wider_than_layout()) {
    paint_long_name_beyond(index, row);
    platform().clear_to_end_of_row();
  }
  if (holds_command(index)) {
    mark_pending_columns(index, row, color_pending | REVERSE_VIDEO);
  } else if (const int cells = failure_mark_cells(index); cells > 0) {
    // The run mark of a command that failed, and its status.
    platform().set_text_color(color_failed);
    put_text_at(1, row, std::string(line_table[index], static_cast<size_t>(cells)).c_str());
    platform().set_text_color(color_filearea);
  }
}

void paint_screen() {
  platform().set_text_color(GREEN);
  platform().clear_screen();
  platform().set_cursor_shape(CURSOR_HIDDEN);
  if (screen_too_small) {
    platform().set_text_color(color_header);
    put_text_at(1, 1, TOO_SMALL_TEXT);
    return;
  }
  paint_header();
  paint_file_area();
  paint_reserved();
  paint_command_line();
  paint_mode();
  paint_status();
}
