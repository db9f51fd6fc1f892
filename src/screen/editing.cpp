#include "screen/editing.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/typed_commands.h"
#include "platform/platform.h"
#include "screen/painting.h"
#include "textutil/display_text.h"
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

// Cell position under the cursor, 0-based.
int cursor_pos(const EditLine& line) { return cursor_col - line.first_col; }

// The text under the cursor as the characters it shows, each with the cells
// it takes and whether it was typed: edits work on characters and count
// cells, so a wide or a multi-byte character is edited whole. Outside a
// UTF-8 locale every byte is a character of one cell.
struct Glyph {
  std::string bytes;
  int cells;
  bool typed;
};
using Glyphs = std::vector<Glyph>;

Glyph blank() { return {" ", 1, false}; }

Glyphs read_glyphs(const EditLine& line) {
  Glyphs glyphs;
  for (size_t at = 0; line.text[at] != '\0';) {
    const ShownChar c = shown_char(line.text + at);
    // A character shown as '?' is one cell a byte: each byte its own.
    const int bytes = c.replaced ? 1 : c.bytes;
    glyphs.push_back({std::string(line.text + at, static_cast<size_t>(bytes)),
                      c.replaced ? 1 : c.cells, line.typed != nullptr && line.typed[at]});
    at += static_cast<size_t>(bytes);
  }
  return glyphs;
}

int cells_of(const Glyphs& glyphs) {
  int cells = 0;
  for (const Glyph& g : glyphs) cells += g.cells;
  return cells;
}

// The glyphs back into the line, its typed marks with them. What does not
// fit the buffer is dropped at the end.
void write_glyphs(const EditLine& line, const Glyphs& glyphs) {
  const size_t room = static_cast<size_t>(line.typed != nullptr ? LINE_SIZE : COMMAND_LINE_SIZE);
  size_t at = 0;
  for (const Glyph& g : glyphs) {
    if (at + g.bytes.size() + 1 > room) break;
    memcpy(line.text + at, g.bytes.data(), g.bytes.size());
    if (line.typed != nullptr)
      for (size_t k = 0; k < g.bytes.size(); ++k) line.typed[at + k] = g.typed;
    at += g.bytes.size();
  }
  line.text[at] = '\0';
  if (line.typed != nullptr) memset(line.typed + at, 0, room - at);
}

// The index of the glyph that covers cell pos, and the cell it starts in;
// past the end, glyphs.size() and pos.
size_t glyph_at(const Glyphs& glyphs, int pos, int* start) {
  int cell = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (pos < cell + glyphs[i].cells) {
      *start = cell;
      return i;
    }
    cell += glyphs[i].cells;
  }
  *start = pos;
  return glyphs.size();
}

// Blanks up to cell pos, so that what is typed there is not cut off.
void reach(Glyphs* glyphs, int pos) {
  for (int cells = cells_of(*glyphs); cells < pos; ++cells) glyphs->push_back(blank());
}

// Drops characters from the end until at most cells remain.
void cut_to(Glyphs* glyphs, int cells) {
  int total = cells_of(*glyphs);
  while (total > cells && !glyphs->empty()) {
    total -= glyphs->back().cells;
    glyphs->pop_back();
  }
}

void rewrite(const EditLine& line) {
  platform().set_text_color(line.color);
  if (on_command_row()) {
    put_text_at(line.first_col, cursor_row, line.text);
    return;
  }
  // The row shows whether it now holds a command, and the status line how
  // many do.
  paint_file_row(line_index(), cursor_row);
  paint_status();
}

// Removes the character at cell pos, moving the rest left; blanks at the
// end keep the length. The typed marks move with their characters. Returns
// the cell the removed character started in.
int close_gap(const EditLine& line, int pos) {
  Glyphs glyphs = read_glyphs(line);
  int start;
  const size_t i = glyph_at(glyphs, pos, &start);
  if (i >= glyphs.size()) return pos;
  const int cells = glyphs[i].cells;
  glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(i));
  for (int k = 0; k < cells; ++k) glyphs.push_back(blank());
  write_glyphs(line, glyphs);
  return start;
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

// The bytes of a character typed on the keyboard, which arrive one key at a
// time: in a UTF-8 locale a character of several bytes is typed once whole.
std::string pending_bytes;
size_t pending_length = 0;

size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Takes the byte ch; true with the bytes of a whole character in *typed.
bool whole_character(int ch, std::string* typed) {
  const auto byte = static_cast<unsigned char>(ch);
  if (!display_utf8() || byte < 0x80) {
    pending_bytes.clear();  // a character left unfinished is dropped
    *typed = std::string(1, static_cast<char>(byte));
    return true;
  }
  if (byte >= 0x80 && byte <= 0xBF && !pending_bytes.empty()) {
    pending_bytes += static_cast<char>(byte);
  } else {
    pending_bytes = std::string(1, static_cast<char>(byte));
    pending_length = sequence_length(byte);
  }
  if (pending_bytes.size() < pending_length) return false;
  *typed = pending_bytes;
  pending_bytes.clear();
  return true;
}

// Stores the character at the cursor and shows it; the cursor stays.
// Returns the cells it takes.
int put_typed_char(const std::string& bytes) {
  const ShownChar shown = shown_char(bytes.c_str());
  // A character shown as '?' takes a cell a byte.
  Glyph typed{bytes, shown.replaced ? static_cast<int>(bytes.size()) : shown.cells, true};
  EditLine line = edit_line();
  if (line.text == nullptr) return typed.cells;
  const bool file_row = !on_command_row();
  const bool pending_before = file_row && holds_command(line_index());
  const int pos = cursor_pos(line);
  Glyphs glyphs = read_glyphs(line);
  reach(&glyphs, pos);
  int start;
  size_t i = glyph_at(glyphs, pos, &start);
  bool whole_line = insert_mode != 0;
  if (insert_mode) {
    cut_to(&glyphs, line.limit);
    i = glyph_at(glyphs, pos, &start);
    glyphs.insert(glyphs.begin() + static_cast<std::ptrdiff_t>(i), typed);
    cut_to(&glyphs, line.limit + 1);
  } else {
    // The characters under the new one go; a wide one partly covered leaves
    // blanks in its other cells, so the columns after it stay.
    int covered_end = start;
    size_t last = i;
    while (last < glyphs.size() && covered_end < pos + typed.cells)
      covered_end += glyphs[last++].cells;
    if (covered_end < pos + typed.cells) covered_end = pos + typed.cells;
    Glyphs middle;
    for (int k = start; k < pos; ++k) middle.push_back(blank());
    middle.push_back(typed);
    for (int k = pos + typed.cells; k < covered_end; ++k) middle.push_back(blank());
    whole_line = typed.cells != 1 || start != pos || covered_end != pos + 1 ||
                 (i < glyphs.size() && glyphs[i].cells != 1);
    glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(i),
                 glyphs.begin() + static_cast<std::ptrdiff_t>(last));
    glyphs.insert(glyphs.begin() + static_cast<std::ptrdiff_t>(i), middle.begin(), middle.end());
  }
  write_glyphs(line, glyphs);
  if (whole_line) {
    rewrite(line);
    return typed.cells;
  }
  const bool pending = file_row && holds_command(line_index());
  platform().set_text_color(pending ? color_pending | REVERSE_VIDEO : line.color);
  platform().move_cursor(cursor_col, cursor_row);
  platform().write_text(typed.bytes.c_str());
  if (pending != pending_before) {
    // The line now holds a command, or no longer does: all its typed
    // columns change, and so does the count on the status line.
    mark_pending_columns(line_index(), cursor_row,
                         pending ? color_pending | REVERSE_VIDEO : color_filearea);
    paint_status();
  }
  return typed.cells;
}

void advance(int cells) {
  for (int k = 0; k < cells; ++k) CURSORRIGHT();
}
}  // namespace

void type_char(int ch) {
  std::string typed;
  if (!whole_character(ch, &typed)) return;
  advance(put_typed_char(typed));
}

bool type_pasted_char(int ch) {
  std::string typed;
  if (!whole_character(ch, &typed)) return true;
  const ShownChar shown = shown_char(typed.c_str());
  const int cells = shown.replaced ? static_cast<int>(typed.size()) : shown.cells;
  if (cursor_col + cells - 1 < LAST_COL) {
    advance(put_typed_char(typed));
    return true;
  }
  put_typed_char(typed);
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
  if (line.text != nullptr) {
    // Behind the last character that is not a blank, counted in cells.
    const Glyphs glyphs = read_glyphs(line);
    int cell = 0;
    for (const Glyph& g : glyphs) {
      cell += g.cells;
      if (g.bytes != " ") pos = cell;
    }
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
  int start = cursor_pos(line) - 1;
  if (line.text != nullptr) {
    const int pos = start;
    if (insert_mode) {
      start = close_gap(line, pos);
    } else {
      // The character left of the cursor becomes blanks, a cell each.
      Glyphs glyphs = read_glyphs(line);
      const size_t i = glyph_at(glyphs, pos, &start);
      if (i < glyphs.size()) {
        const int cells = glyphs[i].cells;
        glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(i));
        glyphs.insert(glyphs.begin() + static_cast<std::ptrdiff_t>(i), static_cast<size_t>(cells),
                      blank());
        write_glyphs(line, glyphs);
      }
    }
    rewrite(line);
  }
  // To where the character stood that went.
  const int steps = line.text != nullptr ? cursor_pos(line) - start : 1;
  for (int k = 0; k < steps; ++k) CURSORLEFT();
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
    const int pos = cursor_pos(line);
    Glyphs glyphs = read_glyphs(line);
    int start;
    const size_t i = glyph_at(glyphs, pos, &start);
    glyphs.resize(std::min(i, glyphs.size()));
    // A wide character across the cursor goes too; its cell before stays blank.
    for (int k = start; k < pos; ++k) glyphs.push_back(blank());
    reach(&glyphs, line.clear_width);
    cut_to(&glyphs, line.clear_width);
    write_glyphs(line, glyphs);
    rewrite(line);
    // The padded text stops short of the command row's last column, whose
    // old character must not stay in sight.
    for (int col = line.first_col + cells_of(glyphs); col <= LAST_COL; ++col)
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
      paint_file_row(index, cursor_row);
      paint_status();
    }
    cursor_col = 1;
  }
  place_cursor();
}

void RESETALL() {
  int cleared = 0;
  for (int index = 0; index < file_count; ++index) {
    if (!line_table.built(index)) continue;
    const bool* typed = line_typed[index];
    if (std::find(typed, typed + LINE_SIZE, true) == typed + LINE_SIZE) continue;
    if (holds_command(index)) ++cleared;
    rebuild_line(index);
  }
  std::snprintf(result_text, sizeof result_text, "%d cleared", cleared);
  paint_file_area();
  show_status_result(result_text);
  place_cursor();
}
