/*
 * Works out what command, if any, a list line holds, from its text and the per-column marks of
 * what was typed. typed_command extracts the text; command_of_line rejects lines that run nothing
 * and resolves "=". holds_command and pending_count put the same test to the current last_prefix,
 * running nothing.
 */
#include "dirlist/typed_commands.h"

#include <cstring>

#include "core/globals.h"
#include "dirlist/line_columns.h"
#include "textutil/strings.h"

void typed_command(int index, char* command_text) {
  const char* line = line_table[index];
  const bool* typed = line_typed[index];
  int length = static_cast<int>(std::strlen(line));
  int first = 0;
  while (first < length && !typed[first]) ++first;
  // With nothing typed, first equals length, so last starts below it and the result is empty.
  int last = length - 1;
  while (last >= first && !typed[last]) --last;
  int n = 0;
  // Typed c in column 2 and x in column 5 give "c  x": listed characters between them never enter
  // the command.
  for (int k = first; k <= last && n < PREFIX_SIZE - 1; ++k)
    command_text[n++] = typed[k] ? line[k] : ' ';
  command_text[n] = '\0';
  trim_blanks(command_text);
}

bool cmd_field_blank(int index) {
  const char* line = line_table[index];
  for (int i = 0; i < CMD_WIDTH && line[i] != '\0'; ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

bool command_of_line(int index, const char* last, char* command_text) {
  if (index < 0 || index >= file_count || !line_table.built(index)) return false;
  // Nothing typed, the cheapest test, answers for most lines.
  const bool* typed = line_typed[index];
  if (std::memchr(typed, true, LINE_SIZE) == nullptr) return false;
  // Text typed only beyond the Cmd field is no command.
  if (cmd_field_blank(index)) return false;
  const FileEntry& entry = file_table[index];
  if (entry.size == VANISHED_SIZE || std::strcmp(entry.name, "..") == 0) return false;
  typed_command(index, command_text);
  if (command_text[0] == '\0' || std::strcmp(command_text, "*") == 0 ||
      std::strcmp(command_text, "?") == 0)
    return false;
  if (std::strcmp(command_text, "=") != 0) return true;
  if (last[0] == '\0') return false;
  copy_text(command_text, last, PREFIX_SIZE);
  return true;
}

bool holds_command(int index) {
  char text[PREFIX_SIZE];
  // The text is discarded; "=" counts only while last_prefix is not empty.
  return command_of_line(index, last_prefix, text);
}

int pending_count() {
  int count = 0;
  for (int index = 0; index < file_count; ++index)
    if (holds_command(index)) ++count;
  return count;
}
