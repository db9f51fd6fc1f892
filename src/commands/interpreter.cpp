#include "commands/interpreter.h"

#include <cstring>
#include <string>
#include <string_view>

#include "commands/def_query.h"
#include "commands/host_commands.h"
#include "commands/navigation.h"
#include "commands/prefix_commands.h"
#include "commands/settings.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/working_dir.h"
#include "keyboard/key_bindings.h"
#include "keyboard/read_key.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "screen/scrolling.h"
#include "screen/sort_commands.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"
#include "textutil/table_checks.h"

namespace {

// One row of the command table: the whole word, its action (given the
// upper-cased command word and the rest of the line), and whether the
// interpreter marks the list as moved afterwards.
struct CommandRow {
  const char* word;
  void (*action)(const char* word, char* rest);
  bool moves_list;
};

void host(const char*, char* rest) { run_host_command(rest); }
void bottom(const char*, char*) { BOTTOM(); }
void cd(const char*, char* rest) { change_directory(rest); }
void color(const char*, char* rest) { set_color(rest); }
void def(const char*, char* rest) { define_key(rest); }
void int2e(const char* word, char* rest) { set_switch(word, &int2e_on, rest); }
void global(const char* word, char* rest) { set_switch(word, &global_on, rest); }
void keyboard101(const char* word, char* rest) { set_switch(word, &keyboard101_on, rest); }
// The dot files come or go at once: the list is read again.
void hidden(const char* word, char* rest) {
  const int before = hidden_on;
  set_switch(word, &hidden_on, rest);
  if (hidden_on != before) REFRESH();
}
void quit(const char*, char*) { QUIT(); }
void query(const char*, char* rest) { query_bindings(rest); }
void refresh(const char*, char*) { REFRESH(); }
void reserved1(const char*, char* rest) { set_reserved_line(1, rest); }
void reserved2(const char*, char* rest) { set_reserved_line(2, rest); }
void reverse(const char*, char*) { REVERSE(); }
void sname(const char*, char*) { SNAME(); }
void sext(const char*, char*) { SEXT(); }
void ssize(const char*, char*) { SSIZE(); }
void sdate(const char*, char*) { SDATE(); }
void slashoption(const char* word, char* rest) { set_switch(word, &slashoption_on, rest); }
void relative(const char* word, char* rest) { set_switch(word, &relative_on, rest); }
void top(const char*, char*) { TOP(); }
void translate(const char* word, char* rest) { set_switch(word, &translate_on, rest); }

// Compared in this order, whole words only; ended by the empty word.
constexpr CommandRow command_table[] = {
    {"CMS", host, false},
    {"DCL", host, false},
    {"DOS", host, false},
    {"HOST", host, false},
    {"VMS", host, false},
    {"BOTTOM", bottom, true},
    {"BOT", bottom, true},
    {"CD", cd, false},
    {"COLOR", color, false},
    {"DEF", def, false},
    {"INT2E", int2e, false},
    {"GLOBAL", global, false},
    {"HIDDEN", hidden, true},
    {"KEYBOARD101", keyboard101, false},
    {"QUIT", quit, false},
    {"QUERY", query, false},
    {"REFRESH", refresh, true},
    {"RELATIVE", relative, false},
    {"RESERVED1", reserved1, false},
    {"RESERVED2", reserved2, false},
    {"REVERSE", reverse, true},
    {"SNAME", sname, true},
    {"STYPE", sext, true},
    {"SEXT", sext, true},
    {"SSIZE", ssize, true},
    {"SDATE", sdate, true},
    {"STIME", sdate, true},
    {"SLASHOPTION", slashoption, false},
    {"TOP", top, true},
    {"TRANSLATE", translate, false},
    {"", nullptr, false},
};

constexpr bool command_table_sound() {
  constexpr int rows = static_cast<int>(sizeof command_table / sizeof command_table[0]) - 1;
  return names_filled_and_unique(command_table, rows, &CommandRow::word) &&
         *command_table[rows].word == '\0';
}
static_assert(command_table_sound(), "a command word empty or written twice, or no end row");

void store_in_ring() {
  for (int slot = RING_SLOTS - 1; slot > 0; --slot)
    memcpy(retrieve_ring[slot], retrieve_ring[slot - 1], RING_SIZE);
  // A slot holds a whole command line: "=" repeats exactly what ran.
  copy_text(retrieve_ring[0], command_line, RING_SIZE);
}

void clear_command_line() {
  memset(command_line, ' ', COMMAND_CLEAR_WIDTH);
  command_line[COMMAND_CLEAR_WIDTH] = '\0';
}

}  // namespace

const char* command_word(int index) {
  constexpr int rows = static_cast<int>(sizeof command_table / sizeof command_table[0]) - 1;
  return index >= 0 && index < rows ? command_table[index].word : nullptr;
}

void begin_plain_output() {
  // One clear per command: later output of the same command follows below.
  if (!screen_dirty) platform().plain_clear();
  screen_dirty = 1;
  pause_pending = 1;
}

void show_error(const char* text) {
  begin_plain_output();
  std::string message = "\n\aError: \"";
  message += text;
  message += "\"\n";
  platform().plain_write(message.c_str());
}

void pause_if_needed() {
  if (!pause_pending) return;
  platform().plain_write("\n--- Press any key to continue ---\n");
  wait_for_pause_key();
}

void execute_command() {
  trim_blanks(command_line);
  if (command_line[0] == '\0' || command_line[0] == '*') return;
  if (command_line[0] == '=') {
    copy_text(command_line, retrieve_ring[0], COMMAND_LINE_SIZE);
    // Nothing to repeat: an empty line would enter the host subset.
    trim_blanks(command_line);
    if (command_line[0] == '\0') return;
  } else {
    store_in_ring();
  }
  retrieve_index = 0;

  // A word longer than the buffer is cut; no command word is that long, so
  // only a ":" word can be changed by it.
  char word[WORD_SIZE];
  char* rest = command_line;
  next_word(&rest, word, sizeof word);
  upper_case(word);

  for (const CommandRow* row = command_table; row->action != nullptr; ++row) {
    if (strcmp(word, row->word) != 0) continue;
    row->action(word, rest);
    if (row->moves_list) list_moved = 1;
    return;
  }
  if (word[0] == ':') {
    goto_line(word);
  } else if (word[0] == '/') {
    locate_target(command_line);
  } else if (long long amount = read_line_number(command_line); amount != 0) {
    scroll_by(amount);
  } else {
    run_host_command(command_line);
  }
}

bool working_dir_confirmed() {
  if (confirm_working_dir()) return true;
  // What was typed stays, to be run again once the user has seen where.
  paint_screen();
  platform().set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_NORMAL);
  platform().move_cursor(cursor_col, cursor_row);
  return false;
}

void EXECUTE() {
  if (!working_dir_confirmed()) return;
  screen_dirty = 0;
  area_dirty = 0;
  list_moved = 0;
  pause_pending = 0;
  const int translate_before = translate_on;
  platform().set_cursor_shape(CURSOR_NORMAL);

  execute_command();
  if (quit_requested) return;

  if (translate_on != translate_before) {
    // The list is rebuilt, so the Cmd fields typed before are gone anyway.
    rebuild_lines();
    area_dirty = 1;
  } else if (global_on || !list_moved) {
    process_prefix_commands();
  }
  clear_command_line();

  if (screen_dirty) {
    pause_if_needed();
    paint_screen();
  } else if (area_dirty) {
    paint_file_area();
    paint_command_line();
  } else {
    paint_command_line();
    paint_status();
  }

  platform().set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_NORMAL);
  fit_cursor_to_list();
  if (area_dirty || screen_dirty) {
    cursor_col = cursor_row == command_row ? COMMAND_COL : 1;
    platform().move_cursor(cursor_col, cursor_row);
  } else {
    CURSORHOME();
  }
}

void CMND() {
  if (!working_dir_confirmed()) return;
  copy_text(command_line, current_key_argument(), COMMAND_LINE_SIZE);
  screen_dirty = 0;
  area_dirty = 0;
  pause_pending = 0;

  const int translate_before = translate_on;
  execute_command();
  if (translate_on != translate_before) {
    // As after ENTER: the lines show the names anew, and a Cmd field typed
    // before cannot take in the columns that the names left.
    rebuild_lines();
    area_dirty = 1;
  }
  clear_command_line();
  pause_if_needed();
  if (screen_dirty) {
    paint_screen();
  } else {
    if (area_dirty) paint_file_area();
    // The cleared command line shows cleared, not as it was typed.
    if (quit_requested == 0) paint_command_line();
  }
  fit_cursor_to_list();
  CURSORHOME();
}

void RETRIEVE() {
  if (retrieve_index < 0 || retrieve_index >= RING_SLOTS) retrieve_index = 0;
  copy_text(command_line, retrieve_ring[retrieve_index], COMMAND_LINE_SIZE);
  pad_cells(command_line, COMMAND_EDIT_WIDTH, sizeof command_line);
  ++retrieve_index;
  if (retrieve_index >= RING_SLOTS || retrieve_ring[retrieve_index][0] == '\0') retrieve_index = 0;
  paint_command_line();
  CURSORHOME();
  END();
}
