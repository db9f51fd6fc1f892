#include "commands/interpreter.h"

#include <cstring>
#include <string>
#include <string_view>

#include "commands/batch_check.h"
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

// What a command takes after its word.
enum class Takes {
  NOTHING,  // the rest of the line is ignored
  REST,     // the rest of the line, as typed
  SWITCH,   // ON or OFF
};

// One row of the command table: the whole word, what it takes and the
// action for that, whether the interpreter marks the list as moved
// afterwards, and its usage line.
struct CommandRow {
  const char* word;
  Takes takes;
  void (*action)();            // NOTHING
  void (*rest_action)(char*);  // REST
  int* variable;               // SWITCH
  SwitchRedo redo;             // SWITCH: what a change of it must redo
  bool moves_list;
  const char* usage;  // the word and what it takes, as the manual writes it
};

constexpr CommandRow plain(const char* word, void (*action)(), bool moves_list, const char* usage) {
  return {word, Takes::NOTHING, action, nullptr, nullptr, REDO_NOTHING, moves_list, usage};
}

constexpr CommandRow with_rest(const char* word, void (*action)(char*), const char* usage) {
  return {word, Takes::REST, nullptr, action, nullptr, REDO_NOTHING, false, usage};
}

void host(char* rest) { run_host_command(rest); }

// The ENTER that ran CHECK runs no prefix command, so that every command it
// listed stays pending.
void check() {
  show_batch_check();
  batch_held = 1;
}

#define ZENLO_SWITCH_ROW(word, name, start, redo, help) \
  {#word, Takes::SWITCH, nullptr, nullptr, &name, redo, redo == REDO_LIST, #word " ON|OFF"},

// Compared in this order, whole words only; ended by the empty word.
constexpr CommandRow command_table[] = {
    with_rest("CMS", host, "CMS [command]"),
    with_rest("DCL", host, "DCL [command]"),
    with_rest("DOS", host, "DOS [command]"),
    with_rest("HOST", host, "HOST [command]"),
    with_rest("VMS", host, "VMS [command]"),
    plain("BOTTOM", BOTTOM, true, "BOTTOM"),
    plain("BOT", BOTTOM, true, "BOT"),
    with_rest("CD", change_directory, "CD spec"),
    plain("CHECK", check, false, "CHECK"),
    with_rest("COLOR", set_color, "COLOR area color"),
    with_rest("DEF", define_key, "DEF key function [text]"),
    plain("FAILED", FAILED, false, "FAILED"),
    plain("QUIT", QUIT, false, "QUIT"),
    with_rest("QUERY", query_bindings, "QUERY [pattern]"),
    plain("REFRESH", REFRESH, true, "REFRESH"),
    plain("RESETALL", RESETALL, false, "RESETALL"),
    with_rest(
        "RESERVED1", [](char* rest) { set_reserved_line(1, rest); }, "RESERVED1 text"),
    with_rest(
        "RESERVED2", [](char* rest) { set_reserved_line(2, rest); }, "RESERVED2 text"),
    plain("REVERSE", REVERSE, true, "REVERSE"),
    plain("SNAME", SNAME, true, "SNAME"),
    plain("STYPE", SEXT, true, "STYPE"),
    plain("SEXT", SEXT, true, "SEXT"),
    plain("SSIZE", SSIZE, true, "SSIZE"),
    plain("SDATE", SDATE, true, "SDATE"),
    plain("STIME", SDATE, true, "STIME"),
    plain("TOP", TOP, true, "TOP"),
    ZENLO_SWITCHES(ZENLO_SWITCH_ROW){"", Takes::NOTHING, nullptr, nullptr, nullptr, REDO_NOTHING,
                                     false, ""},
};

#undef ZENLO_SWITCH_ROW

constexpr int COMMAND_ROWS = static_cast<int>(sizeof command_table / sizeof command_table[0]) - 1;

constexpr bool command_table_sound() {
  return names_filled_and_unique(command_table, COMMAND_ROWS, &CommandRow::word) &&
         *command_table[COMMAND_ROWS].word == '\0';
}
static_assert(command_table_sound(), "a command word empty or written twice, or no end row");

// Set when a switch whose change rebuilds the lines changed: the command
// line's own run rebuilds them after it.
bool lines_stale = false;

void run_row(const CommandRow& row, const char* word, char* rest) {
  switch (row.takes) {
    case Takes::NOTHING:
      row.action();
      break;
    case Takes::REST:
      row.rest_action(rest);
      break;
    case Takes::SWITCH: {
      const int before = *row.variable;
      set_switch(word, row.variable, rest);
      if (*row.variable == before) break;
      if (row.redo == REDO_LINES) lines_stale = true;
      // The entries come or go at once.
      if (row.redo == REDO_LIST) REFRESH();
      break;
    }
  }
  if (row.moves_list) list_moved = 1;
}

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
  return index >= 0 && index < COMMAND_ROWS ? command_table[index].word : nullptr;
}

bool command_runs_no_batch(const char* text) {
  char word[WORD_SIZE];
  char line[COMMAND_LINE_SIZE];
  copy_text(line, text, sizeof line);
  char* rest = line;
  next_word(&rest, word, sizeof word);
  upper_case(word);
  // CHECK and FAILED hold the batch, RESETALL clears it, and QUIT ends
  // before it.
  for (const char* holder : {"CHECK", "FAILED", "RESETALL", "QUIT"})
    if (strcmp(word, holder) == 0) return true;
  if (global_on) return false;
  for (int i = 0; i < COMMAND_ROWS; ++i)
    if (strcmp(word, command_table[i].word) == 0) return command_table[i].moves_list;
  return false;
}

const char* command_usage(int index) {
  return index >= 0 && index < COMMAND_ROWS ? command_table[index].usage : nullptr;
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

  for (int i = 0; i < COMMAND_ROWS; ++i) {
    if (strcmp(word, command_table[i].word) != 0) continue;
    run_row(command_table[i], word, rest);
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

namespace {

// The command line as ENTER will run it: "=" is the last one again;
// empty for a comment or nothing.
std::string command_line_to_run() {
  char text[COMMAND_LINE_SIZE];
  copy_text(text, command_line, sizeof text);
  trim_blanks(text);
  if (text[0] == '=') {
    copy_text(text, retrieve_ring[0], sizeof text);
    trim_blanks(text);
  }
  if (text[0] == '*') return {};
  return text;
}

// With CONFIRM ON, before anything of this ENTER runs: shows the batch and
// asks about it, when it holds a prefix command other than own_line (an
// EXEC key's own line, which runs without asking). False when the answer
// was no.
bool batch_confirmed(int own_line) {
  const std::string line_text = command_line_to_run();
  if (command_runs_no_batch(line_text.c_str())) return true;
  const BatchPlan plan = plan_batch(line_text);
  bool others = false;
  for (const PlannedCommand& command : plan.commands)
    others = others || (command.index >= 0 && command.index != own_line && command.refusal.empty());
  if (!others) return true;
  const bool yes = ask_to_run(show_batch(plan, own_line));
  // The answer was the key the pause would have waited for.
  pause_pending = 0;
  return yes;
}

// What EXECUTE and CMND share: the command line run with the result flags
// cleared before and read after, the lines rebuilt when a switch asked for
// it, and the repaint. ENTER (with_prefix_commands) also runs the prefix
// commands of the Cmd fields, unless the command line moved the list, and
// leaves the cursor where the repaint put it. own_line is the line of an
// EXEC key, which CONFIRM does not ask about.
void run_command_line(bool with_prefix_commands, int own_line = -1) {
  screen_dirty = 0;
  area_dirty = 0;
  pause_pending = 0;
  lines_stale = false;
  batch_held = 0;
  if (with_prefix_commands) {
    list_moved = 0;
    platform().set_cursor_shape(CURSOR_NORMAL);
  }

  // No: nothing runs but an EXEC key's own line, and every command, the
  // command line's too, stays where it is.
  const bool declined = with_prefix_commands && confirm_on && !batch_confirmed(own_line);
  if (declined) {
    if (own_line >= 0) run_prefix_line(own_line);
  } else {
    execute_command();
    if (with_prefix_commands && quit_requested) return;

    if (lines_stale) {
      // The list is rebuilt, so the Cmd fields typed before are gone anyway,
      // and none could take in the columns that the names left.
      rebuild_lines();
      area_dirty = 1;
    } else if (with_prefix_commands && !batch_held && (global_on || !list_moved)) {
      process_prefix_commands();
    }
    clear_command_line();
  }

  if (screen_dirty) {
    pause_if_needed();
    paint_screen();
  } else {
    if (area_dirty) paint_file_area();
    // The cleared command line shows cleared, not as it was typed.
    if (quit_requested == 0) paint_command_line();
    // The pending count and what the commands did may have changed.
    if (with_prefix_commands) paint_status();
  }

  if (with_prefix_commands) platform().set_cursor_shape(insert_mode ? CURSOR_BLOCK : CURSOR_NORMAL);
  fit_cursor_to_list();
  if (with_prefix_commands && (area_dirty || screen_dirty)) {
    cursor_col = cursor_row == command_row ? COMMAND_COL : 1;
    platform().move_cursor(cursor_col, cursor_row);
  } else {
    CURSORHOME();
  }
}

}  // namespace

void EXECUTE() {
  // A lost directory never blocks the way out: Zenlo's own commands (CD,
  // QUIT) still run; what would act on its names is refused.
  if (!working_dir_confirmed() && working_dir_lost() == nullptr) return;
  run_command_line(true);
}

void execute_key_line(int index) {
  if (!working_dir_confirmed()) return;
  run_command_line(true, index);
}

void CMND() {
  if (!working_dir_confirmed() && working_dir_lost() == nullptr) return;
  copy_text(command_line, current_key_argument(), COMMAND_LINE_SIZE);
  run_command_line(false);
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
