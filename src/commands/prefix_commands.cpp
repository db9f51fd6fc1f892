#include "commands/prefix_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/host_commands.h"
#include "commands/interpreter.h"
#include "core/globals.h"
#include "core/limits.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "platform/platform.h"
#include "screen/scrolling.h"
#include "textutil/strings.h"

namespace {

// The longest text a display line can hold; copies into a line stop here.
constexpr int LINE_MAX_CHARS = LINE_SIZE - 1;

bool is_vanished(const FileEntry& entry) { return entry.size == VANISHED_SIZE; }

bool is_parent(const FileEntry& entry) { return std::strcmp(entry.name, "..") == 0; }

bool cmd_field_blank(const char* line) {
  for (int i = 0; i < 10 && line[i] != '\0'; ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

// Copies text over the first columns of line index without its terminator,
// so the rest of the line stays; nothing goes beyond the line's 80
// characters. The text counts as typed: it is the user's own (a key's
// argument, a recalled command).
void put_user_text(int index, const char* text) {
  char* line = line_table[index];
  size_t n = std::min(std::strlen(text), static_cast<size_t>(LINE_MAX_CHARS));
  size_t old_len = std::strlen(line);
  std::memcpy(line, text, n);
  if (n > old_len) line[n] = '\0';
  std::fill(line_typed[index], line_typed[index] + n, true);
}

// A shell word starts after white space or an operator; a piece placed there
// that begins with '-' would be read as an option.
bool at_word_start(const std::string& out) {
  if (out.empty()) return true;
  return std::strchr(" \t\n;&|()<>", out.back()) != nullptr;
}

// The command text typed on line index: its typed columns from the first to
// the last, any column between them that was not typed read as a blank,
// without blanks at the ends. Empty when nothing was typed.
void typed_command(int index, char* command_text) {
  const char* line = line_table[index];
  const bool* typed = line_typed[index];
  int length = static_cast<int>(std::strlen(line));
  int first = 0;
  while (first < length && !typed[first]) ++first;
  int last = length - 1;
  while (last >= first && !typed[last]) --last;
  int n = 0;
  for (int k = first; k <= last && n < PREFIX_SIZE - 1; ++k)
    command_text[n++] = typed[k] ? line[k] : ' ';
  command_text[n] = '\0';
  trim_blanks(command_text);
}

void run_line(int index) {
  char* line = line_table[index];
  if (cmd_field_blank(line)) return;

  const FileEntry& entry = file_table[index];
  char command_text[PREFIX_SIZE];
  typed_command(index, command_text);
  // The run mark is Zenlo's, not typed: a line that holds it and nothing
  // typed stays as it is.
  if (command_text[0] == '\0' && line[0] == '*' && !line_typed[index][0]) return;
  if (command_text[0] == '\0' || is_parent(entry) || is_vanished(entry)) {
    rebuild_line(index);
    area_dirty = 1;
    return;
  }

  if (std::strcmp(command_text, "*") == 0) return;
  if (std::strcmp(command_text, "?") == 0) {
    rebuild_line(index);
    put_user_text(index, last_prefix);
    area_dirty = 1;
    return;
  }
  if (std::strcmp(command_text, "=") == 0)
    copy_text(command_text, last_prefix, sizeof command_text);

  copy_text(last_prefix, command_text, PREFIX_SIZE);
  std::string expanded = expand_prefix_command(command_text, index);
  run_host_command(expanded.data());

  refresh_entry(index);
  rebuild_line(index);
  area_dirty = 1;
  line[0] = '*';
}

}  // namespace

std::string shell_quote(const std::string& piece) {
  static const char SAFE[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+,:@%-";
  if (piece.find_first_not_of(SAFE) == std::string::npos) return piece;
  std::string quoted = "'";
  for (char c : piece) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string expand_prefix_command(const char* command_text, int index) {
  const std::string name = file_table[index].name;
  const std::string full_name = std::string(current_dir) + name;
  // The listed form holds a dot: a name without one has it appended.
  const size_t dot = name.find('.');
  const std::string name_part = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);

  std::string out;
  bool substituted = false;
  auto put_name_piece = [&](const std::string& piece) {
    if (!piece.empty() && piece[0] == '-' && at_word_start(out)) out += "./";
    out += shell_quote(piece);
    substituted = true;
  };

  for (const char* p = command_text; *p != '\0'; ++p) {
    if (*p != '/') {
      out += *p;
      continue;
    }
    if (p[1] == ' ' || p[1] == '\0') {
      out += shell_quote(full_name);
      substituted = true;
      continue;
    }
    if (!slashoption_on) {
      out += *p;
      out += *++p;
      continue;
    }
    ++p;
    for (;; ++p) {
      char code = *p;
      if (code == 'D' || code == 'd') {
        out += shell_quote(current_dir);
        substituted = true;
      } else if (code == 'N' || code == 'n') {
        put_name_piece(name_part);
      } else if (code == 'E' || code == 'e' || code == 'T' || code == 't') {
        put_name_piece(extension);
      } else {
        break;
      }
    }
    if (*p == '\0') break;
    out += *p;
  }

  if (!substituted) out.append(" ").append(shell_quote(full_name));
  return out;
}

void process_prefix_commands() {
  int first = 0;
  int last = file_count - 1;
  if (!global_on) {
    first = std::max(top_line, 0);
    last = std::min(top_line + last_listed_row - FIRST_FILE_ROW, file_count - 1);
  }
  for (int index = first; index <= last; ++index) run_line(index);
}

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
  const char* argument = nullptr;
  if (current_key >= 0 && current_key < KEY_CODES) argument = key_bindings[current_key].argument;
  rebuild_line(index);
  put_user_text(index, argument != nullptr ? argument : "");
  EXECUTE();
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
  // The real name, not the listed form: SUBDIR enters SUBDIR, not "SUBDIR.".
  std::string path = std::string(current_dir) + entry.name + "/";
  if (path.size() >= static_cast<size_t>(PATH_SIZE)) {
    platform().bell();
    return;
  }
  // The path is one found on disk, not a typed file specification: a backslash
  // or a colon in a name is part of it.
  enter_directory(path.c_str());
  REFRESH();
}
