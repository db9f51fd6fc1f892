#include "commands/navigation.h"

#include <cstring>
#include <string>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "core/limits.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/scrolling.h"
#include "textutil/matching.h"
#include "textutil/strings.h"

namespace {

// Line numbers are computed wide, so that a large number or a large step
// from far down the list cannot wrap around to the other end.
int clamp_to_list(long long line) {
  if (line < 0) return 0;
  if (line >= file_count) return file_count - 1;
  return static_cast<int>(line);
}

void move_list_to(long long line) {
  top_line = clamp_to_list(line);
  area_dirty = 1;
  list_moved = 1;
}

// Drops blanks, but keeps those between double quotes, whose quotes go too.
void remove_blanks_outside_quotes(char* text) {
  bool quoted = false;
  char* out = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (*p != ' ' || quoted) {
      *out++ = *p;
    }
  }
  *out = '\0';
}

}  // namespace

void goto_line(const char* command_word) { move_list_to(read_line_number(command_word + 1) - 1); }

void scroll_by(long long amount) { move_list_to(top_line + amount); }

void locate_target(char* line) {
  // The pattern gets one more character; keep it inside the command line.
  size_t length = std::strlen(line);
  if (length > static_cast<size_t>(COMMAND_LINE_SIZE - 2)) {
    length = COMMAND_LINE_SIZE - 2;
  }
  line[0] = '*';
  line[length] = '*';
  line[length + 1] = '\0';
  upper_case(line);

  char shown[LINE_SIZE];
  for (int index = top_line == 0 ? 0 : top_line + 1; index < file_count; ++index) {
    // A line no one has read is its fresh form; it is formatted here only,
    // so a search through a large list does not keep every line.
    if (line_table.built(index))
      copy_text(shown, line_table[index], sizeof shown);
    else
      format_entry_line(shown, index);
    upper_case(shown);
    if (match_selection(shown, line)) {
      top_line = index;
      area_dirty = 1;
      list_moved = 1;
      return;
    }
  }
  show_error("Target not found");
}

void change_directory(char* rest) {
  remove_blanks_outside_quotes(rest);
  std::string spec = rest;
  // A bare directory name would be read as a file pattern; "cd sub" and
  // "cd .." mean the directory itself.
  mark_directory_spec(&spec);
  set_file_spec(spec.data());
  REFRESH();
  list_moved = 1;
}
