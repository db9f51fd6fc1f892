#include "core/globals.h"

#include <cstdlib>
#include <cstring>

std::vector<FileEntry> file_table;
LineTable line_table;
TypedMarks line_typed;
char command_line[COMMAND_LINE_SIZE];

int file_count;
int status_file_count;
uint64_t total_size;
char current_dir[PATH_SIZE];
char file_pattern[PATTERN_SIZE];
int scan_status;
DirIdentity current_dir_identity;
EntryCompare sort_compare;
int sort_by_name_next = 1;
int top_line;

int screen_rows;
int command_row;
int last_file_row;
int last_listed_row;
int cursor_col;
int cursor_row;
int saved_col;
int saved_row;
int insert_mode;
char reserved_text[2][RESERVED_SIZE];
int reserved_count;
const char* status_notice;

int color_arrow;
int color_cmdline;
int color_cursormode;
int color_filearea;
int color_header;
int color_reserved;
int color_status;
int color_working;

KeyBinding key_bindings[KEY_CODES];
KeyCode current_key;
char retrieve_ring[RING_SLOTS][RING_SIZE];
int retrieve_index;
char last_prefix[PREFIX_SIZE];
int quit_requested;
int translate_on;
int global_on;
int int2e_on;
int keyboard101_on;
int hidden_on;
int slashoption_on;

int screen_dirty;
int pause_pending;
int area_dirty;
int list_moved;

void reset_globals() {
  for (KeyBinding& binding : key_bindings) {
    std::free(binding.argument);
    binding = KeyBinding{};
  }
  file_table.clear();
  line_table.reset(1);  // line 0 is there, empty, as at load
  std::memset(command_line, 0, sizeof command_line);

  file_count = 0;
  status_file_count = 0;
  total_size = 0;
  std::memset(current_dir, 0, sizeof current_dir);
  std::memset(file_pattern, 0, sizeof file_pattern);
  scan_status = 0;
  current_dir_identity = DirIdentity{};
  sort_compare = nullptr;
  sort_by_name_next = 1;
  top_line = 0;

  screen_rows = 0;
  command_row = 0;
  last_file_row = 0;
  last_listed_row = 0;
  cursor_col = 0;
  cursor_row = 0;
  saved_col = 0;
  saved_row = 0;
  insert_mode = 0;
  std::memset(reserved_text, 0, sizeof reserved_text);
  reserved_count = 0;
  status_notice = nullptr;

  color_arrow = 0;
  color_cmdline = 0;
  color_cursormode = 0;
  color_filearea = 0;
  color_header = 0;
  color_reserved = 0;
  color_status = 0;
  color_working = 0;

  current_key = 0;
  std::memset(retrieve_ring, 0, sizeof retrieve_ring);
  retrieve_index = 0;
  std::memset(last_prefix, 0, sizeof last_prefix);
  quit_requested = 0;
  translate_on = 0;
  global_on = 0;
  int2e_on = 0;
  keyboard101_on = 0;
  hidden_on = 0;
  slashoption_on = 0;

  screen_dirty = 0;
  pause_pending = 0;
  area_dirty = 0;
  list_moved = 0;
}
