#include "commands/prefix_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/host_commands.h"
#include "commands/interpreter.h"
#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "core/limits.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "dirlist/line_columns.h"
#include "dirlist/typed_commands.h"
#include "keyboard/key_bindings.h"
#include "platform/platform.h"
#include "screen/scrolling.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"

namespace {

// The most cells a display line holds; copies into a line stop here.
constexpr int LINE_MAX_CELLS = LINE_LENGTH + 1;

bool is_vanished(const FileEntry& entry) { return entry.size == VANISHED_SIZE; }

bool is_parent(const FileEntry& entry) { return std::strcmp(entry.name, "..") == 0; }

// Bytes of the whole characters of text that fit in cells; *used gets their
// cells.
size_t bytes_within(const char* text, int cells, int* used) {
  size_t at = 0;
  *used = 0;
  while (text[at] != '\0') {
    const ShownChar c = shown_char(text + at);
    if (*used + c.cells > cells) break;
    *used += c.cells;
    at += static_cast<size_t>(c.bytes);
  }
  return at;
}

// Puts text over the first columns of line index, so the rest of the line
// stays; nothing goes beyond the line's 80 cells, and characters are taken
// whole. The text counts as typed: it is the user's own (a key's argument,
// a recalled command).
void put_user_text(int index, const char* text) {
  char* line = line_table[index];
  int cells;
  const size_t n = bytes_within(text, LINE_MAX_CELLS, &cells);
  // The line's own characters behind the columns the text now covers; a
  // wide one half covered leaves a blank.
  size_t rest = 0;
  int covered = 0;
  while (line[rest] != '\0' && covered < cells) {
    const ShownChar c = shown_char(line + rest);
    covered += c.cells;
    rest += static_cast<size_t>(c.bytes);
  }
  std::string result(text, n);
  result.append(static_cast<size_t>(covered > cells ? covered - cells : 0), ' ');
  result.append(line + rest);
  copy_text(line, result.c_str(), LINE_SIZE);
  bool* typed = line_typed[index];
  std::fill(typed, typed + LINE_SIZE, false);
  std::fill(typed, typed + n, true);
}

int batch_ran = 0;
int batch_failed = 0;
bool batch_stopped = false;  // a line was refused: its result is on the status line

// What stands behind the run mark of a command that failed: its status, or
// the name of the signal that ended it.
std::string status_mark(const CommandStatus& status) {
  if (status.signal == 0) return std::to_string(status.exit_code);
  const char* name = sigabbrev_np(status.signal);
  return name != nullptr ? name : "SIG" + std::to_string(status.signal);
}

// A built line that runs no command: what was typed on it goes, "?"
// recalls the last prefix command there, and the run mark and "*" stay.
void settle_idle_line(int index) {
  if (cmd_field_blank(index)) return;
  char* line = line_table[index];
  const FileEntry& entry = file_table[index];
  char typed[PREFIX_SIZE];
  typed_command(index, typed);
  // The run mark is Zenlo's, not typed: a line that holds it and nothing
  // typed stays as it is.
  if (typed[0] == '\0' && line[0] == '*' && !line_typed[index][0]) return;
  if (typed[0] != '\0' && !is_parent(entry) && !is_vanished(entry)) {
    if (std::strcmp(typed, "*") == 0) return;
    if (std::strcmp(typed, "?") == 0) {
      rebuild_line(index);
      put_user_text(index, last_prefix);
      area_dirty = 1;
      return;
    }
  }
  // Nothing typed, on ".." or a vanished entry, or "=" with nothing to
  // repeat (not the file itself, as the empty command would): the line is
  // built anew.
  rebuild_line(index);
  area_dirty = 1;
}

// Runs the prefix command of line index. Returns true when the batch stops
// there: an interrupt ended the command, or the line was refused.
bool run_line(int index) {
  char command_text[PREFIX_SIZE];
  if (!command_of_line(index, last_prefix, command_text)) {
    settle_idle_line(index);
    return false;
  }
  char* line = line_table[index];
  const FileEntry& entry = file_table[index];
  copy_text(last_prefix, command_text, PREFIX_SIZE);
  PrefixExpansion expanded = expand_prefix_command(command_text, index);
  if (!expanded.refusal.empty()) {
    show_error(expanded.refusal.c_str());
    return false;
  }
  const std::string name = entry.name;
  const CommandEnd end =
      run_host_command(expanded.text.data(), expanded.pieces, expanded.shown.c_str());
  const CommandStatus status = platform().last_command_status();
  const char* refused = host_command_refusal();
  if (refused == nullptr && status.not_started) refused = "it could not be started";
  if (refused != nullptr) {
    // Nothing ran: the line keeps its command, and the batch, planned for
    // one directory, stops here; the status line says which line and why.
    std::snprintf(result_text, sizeof result_text, "%s not run: %s",
                  plain_safe_text(name.c_str()).c_str(), refused);
    status_result = result_text;
    batch_stopped = true;
    return true;
  }

  // The line ran, interrupted or not: it gets its run mark, and a command
  // that failed its status behind it.
  refresh_entry(index);
  rebuild_line(index);
  area_dirty = 1;
  line[0] = '*';
  if (status.known) ++batch_ran;
  if (status.failed()) {
    ++batch_failed;
    failed_commands.push_back({name, command_text});
    const std::string mark = status_mark(status);
    for (size_t k = 0; k < mark.size() && k + 1 < static_cast<size_t>(CMD_WIDTH); ++k)
      line[k + 1] = mark[k];
  }
  return end == COMMAND_INTERRUPTED;
}

}  // namespace

void process_prefix_commands() {
  int first = 0;
  int last = file_count - 1;
  if (!global_on) {
    first = std::max(top_line, 0);
    last = std::min(top_line + last_listed_row - FIRST_FILE_ROW, file_count - 1);
  }
  batch_ran = 0;
  batch_failed = 0;
  batch_stopped = false;
  const size_t failed_before = failed_commands.size();
  // A line no one has read since the last rebuild was never shown, so
  // nothing can have been typed on it.
  for (int index = first; index <= last; ++index) {
    if (!line_table.built(index)) continue;
    // Ctrl-C stops the batch, whether it ended a command or reached Zenlo
    // between two; the lines after keep their commands.
    if (platform().take_break_request() || run_line(index)) break;
  }
  if (batch_ran == 0) return;
  // FAILED brings back this batch's failed commands, not an earlier one's.
  failed_commands.erase(failed_commands.begin(),
                        failed_commands.begin() + static_cast<std::ptrdiff_t>(failed_before));
  // A refused line's reason stands on the status line instead.
  if (batch_stopped) return;
  std::snprintf(result_text, sizeof result_text, "%d ran, %d failed", batch_ran, batch_failed);
  status_result = result_text;
}

void FAILED() {
  int restored = 0;
  for (const FailedCommand& failed : failed_commands) {
    for (int index = 0; index < file_count; ++index) {
      if (failed.name != file_table[index].name) continue;
      rebuild_line(index);
      put_user_text(index, failed.command.c_str());
      ++restored;
      break;
    }
  }
  area_dirty = 1;
  batch_held = 1;
  std::snprintf(result_text, sizeof result_text, "%d back", restored);
  status_result = result_text;
}

bool run_prefix_line(int index) { return run_line(index); }

namespace {

// The entry under the cursor, or -1 when there is none to act on.
int entry_under_cursor() {
  if (cursor_row == command_row) return -1;
  int index = top_line + cursor_row - FIRST_FILE_ROW;
  if (index < 0 || index >= file_count) return -1;
  if (is_vanished(file_table[index])) return -1;
  return index;
}

void put_argument_and_execute(int index) {
  rebuild_line(index);
  put_user_text(index, current_key_argument());
  execute_key_line(index);
}

}  // namespace

void EXEC() {
  int index = entry_under_cursor();
  if (index < 0) return;
  put_argument_and_execute(index);
}

void EXEC_ZENLO() {
  int index = entry_under_cursor();
  if (index < 0) return;
  const FileEntry& entry = file_table[index];
  if ((entry.attribute & ATTR_DIRECTORY) == 0) {
    put_argument_and_execute(index);
    return;
  }
  if (!working_dir_confirmed()) return;
  // The real name, not the listed form: SUBDIR enters SUBDIR, not "SUBDIR.".
  // It is taken from the directory the process holds, not by a path that a
  // rename of an ancestor may have sent elsewhere.
  const std::string path = std::string(entry.name) + "/";
  // The name is one found on disk, not a typed file specification: a backslash
  // or a colon in it is part of it.
  enter_directory(path.c_str());
  REFRESH();
}
