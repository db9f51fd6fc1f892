#include "screen/editing.h"

#include <cstring>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "platform/platform.h"
#include "screen/painting.h"
#include "textutil/strings.h"

namespace {
// The last column the cursor reaches, on every row.
constexpr int LAST_COL = LINE_LENGTH;

// The text under the cursor with what editing it needs to know. text is
// null when the cursor's row maps to no line of line_table.
struct EditLine {
  char* text;
  bool* typed;      // the typed marks of a display line; null on the command line
  int first_col;    // screen column of text[0]
  int limit;        // insert keeps at most limit + 1 characters
  int clear_width;  // CLREOL pads to this
  int color;
};

bool on_command_row() { return cursor_row == command_row; }

int first_col() { return on_command_row() ? COMMAND_COL : 1; }

// Rows left over from before a scroll, a shrink or a resize can map past
// either end of line_table; such rows have no text to edit.
int line_index() { return top_line + cursor_row - FIRST_FILE_ROW; }

EditLine edit_line() {
  EditLine line{nullptr, nullptr, 1, LINE_LENGTH, LINE_LENGTH, color_filearea};
  if (on_command_row()) {
    line = {command_line,        nullptr,      COMMAND_COL, COMMAND_CLEAR_WIDTH,
            COMMAND_CLEAR_WIDTH, color_cmdline};
  } else {
    int index = line_index();
    if (index >= 0 && index < line_table.size()) {
      line.text = line_table[index];
      line.typed = line_typed[index];
    }
  }
  // A column off the editable ones (before the first CURSORHOME) has no
  // character position in the text.
  if (cursor_col < line.first_col || cursor_col > LAST_COL) {
    line.text = nullptr;
    line.typed = nullptr;
  }
  return line;
}

// Character position under the cursor, 0-based.
int cursor_pos(const EditLine& line) { return cursor_col - line.first_col; }

// A text shorter than the cursor's position is filled with blanks up to it,
// so that what is typed there is not cut off behind a NUL.
void reach(char* text, int pos) {
  int len = static_cast<int>(strlen(text));
  if (len >= pos) return;
  memset(text + len, ' ', static_cast<size_t>(pos - len));
  text[pos] = '\0';
}

void rewrite(const EditLine& line) {
  platform().set_text_color(line.color);
  put_text_at(line.first_col, cursor_row, line.text);
}

// Removes the character at pos, moving the rest left; the length stays. The
// typed marks move with their characters.
void close_gap(const EditLine& line, int pos) {
  char* text = line.text;
  int len = static_cast<int>(strlen(text));
  if (pos >= len) return;
  memmove(text + pos, text + pos + 1, static_cast<size_t>(len - pos - 1));
  text[len - 1] = ' ';
  if (line.typed != nullptr) {
    memmove(line.typed + pos, line.typed + pos + 1, static_cast<size_t>(len - pos - 1));
    line.typed[len - 1] = false;
  }
}

// Vertical moves never leave the cursor left of the command line's text.
void fit_command_col() {
  if (on_command_row() && cursor_col < COMMAND_COL) cursor_col = COMMAND_COL;
}
}  // namespace

void place_cursor() {
  platform().move_cursor(cursor_col, cursor_row);
  platform().set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_NORMAL);
}

namespace {
// Stores ch at the cursor and shows it; the cursor stays.
void put_typed_char(int ch) {
  EditLine line = edit_line();
  if (line.text != nullptr) {
    char* text = line.text;
    int pos = cursor_pos(line);
    reach(text, pos);
    if (insert_mode) {
      int n = static_cast<int>(strlen(text));
      if (n > line.limit) n = line.limit;
      memmove(text + pos + 1, text + pos, static_cast<size_t>(n - pos));
      text[pos] = static_cast<char>(ch);
      text[n + 1] = '\0';
      if (line.typed != nullptr) {
        memmove(line.typed + pos + 1, line.typed + pos, static_cast<size_t>(n - pos));
        line.typed[n + 1] = false;
      }
    } else {
      if (text[pos] == '\0') text[pos + 1] = '\0';
      text[pos] = static_cast<char>(ch);
    }
    // Typed even when it equals the character it replaced.
    if (line.typed != nullptr) line.typed[pos] = true;
    if (insert_mode) {
      rewrite(line);
    } else {
      platform().set_text_color(line.color);
      platform().move_cursor(cursor_col, cursor_row);
      platform().write_char(ch);
    }
  }
}
}  // namespace

void type_char(int ch) {
  put_typed_char(ch);
  CURSORRIGHT();
}

bool type_pasted_char(int ch) {
  if (cursor_col != LAST_COL) {
    type_char(ch);
    return true;
  }
  put_typed_char(ch);
  place_cursor();
  return false;
}

void fit_cursor_to_list() {
  auto listed = [](int row) { return row >= FIRST_FILE_ROW && row <= last_listed_row; };
  if (cursor_row != command_row && !listed(cursor_row)) {
    cursor_row = last_listed_row >= FIRST_FILE_ROW ? last_listed_row : command_row;
    if (cursor_row == command_row && cursor_col < COMMAND_COL) cursor_col = COMMAND_COL;
  }
  if (saved_row != command_row && !listed(saved_row)) {
    saved_col = COMMAND_COL;
    saved_row = command_row;
  }
}

void CURSORUP() {
  if (on_command_row()) {
    if (last_listed_row >= FIRST_FILE_ROW) cursor_row = last_listed_row;
  } else if (cursor_row - 1 < FIRST_FILE_ROW) {
    cursor_row = command_row;
  } else {
    --cursor_row;
  }
  fit_command_col();
  place_cursor();
}

void CURSORDOWN() {
  if (on_command_row()) {
    if (last_listed_row >= FIRST_FILE_ROW) cursor_row = FIRST_FILE_ROW;
  } else if (cursor_row + 1 > last_listed_row) {
    cursor_row = command_row;
  } else {
    ++cursor_row;
  }
  fit_command_col();
  place_cursor();
}

void CURSORLEFT() {
  --cursor_col;
  if (cursor_col < first_col()) cursor_col = LAST_COL;
  place_cursor();
}

void CURSORRIGHT() {
  ++cursor_col;
  if (cursor_col > LAST_COL) cursor_col = first_col();
  place_cursor();
}

void TAB() {
  cursor_col = 1;
  CURSORDOWN();
}

void BACKTAB() {
  cursor_col = 1;
  CURSORUP();
}

void HOME() {
  cursor_col = first_col();
  place_cursor();
}

void END() {
  EditLine line = edit_line();
  int pos = 0;
  if (line.text != nullptr && line.text[0] != '\0') {
    int i = static_cast<int>(strlen(line.text)) - 1;
    while (i > 0 && line.text[i] == ' ') --i;
    if (line.text[i] != ' ') pos = i + 1;
  }
  cursor_col = pos + line.first_col;
  if (cursor_col > LAST_COL) cursor_col = LAST_COL;
  place_cursor();
}

void CURSORHOME() {
  saved_col = cursor_col;
  saved_row = cursor_row;
  cursor_col = COMMAND_COL;
  cursor_row = command_row;
  insert_mode = 0;
  paint_mode();
  place_cursor();
}

void CURSORFLIP() {
  if (on_command_row()) {
    if (saved_row == command_row) return;
    cursor_col = saved_col;
    cursor_row = saved_row;
    saved_col = COMMAND_COL;
    saved_row = command_row;
  } else {
    saved_col = cursor_col;
    saved_row = cursor_row;
    cursor_col = COMMAND_COL;
    cursor_row = command_row;
  }
  place_cursor();
}

void CURSORTOGGLE() {
  insert_mode = 1 - insert_mode;
  paint_mode();
  place_cursor();
}

void BACKSPACE() {
  EditLine line = edit_line();
  if (cursor_col <= line.first_col) {
    place_cursor();
    return;
  }
  if (line.text != nullptr) {
    int pos = cursor_pos(line) - 1;
    if (insert_mode) {
      close_gap(line, pos);
    } else if (pos < static_cast<int>(strlen(line.text))) {
      line.text[pos] = ' ';
      if (line.typed != nullptr) line.typed[pos] = false;
    }
    rewrite(line);
  }
  CURSORLEFT();
}

void DELETE() {
  EditLine line = edit_line();
  if (line.text != nullptr) {
    close_gap(line, cursor_pos(line));
    rewrite(line);
  }
  place_cursor();
}

void CLREOL() {
  EditLine line = edit_line();
  if (line.text != nullptr) {
    int pos = cursor_pos(line);
    if (pos < static_cast<int>(strlen(line.text))) line.text[pos] = '\0';
    pad_right(line.text, line.clear_width);
    if (line.typed != nullptr)
      memset(line.typed + pos, 0, static_cast<size_t>(LINE_SIZE - pos) * sizeof(bool));
    rewrite(line);
    // The padded text stops short of the command row's last column, whose
    // old character must not stay in sight.
    for (int col = line.first_col + static_cast<int>(strlen(line.text)); col <= LAST_COL; ++col)
      platform().write_char(' ');
  }
  place_cursor();
}

void RESETLINE() {
  if (on_command_row()) {
    command_line[0] = '\0';
    paint_command_line();
    cursor_col = COMMAND_COL;
  } else {
    int index = line_index();
    if (index >= 0 && index < line_table.size()) {
      if (file_count == 0 && index == 0) {
        // An empty list has no entry to format: its line is the no-files
        // line, which would otherwise give way to a stale entry's line.
        set_no_files_line();
      } else {
        rebuild_line(index);
      }
      platform().set_text_color(color_filearea);
      put_text_at(1, cursor_row, line_table[index]);
    }
    cursor_col = 1;
  }
  place_cursor();
}
