#include "core/startup.h"

#include <cstring>

#include "core/globals.h"
#include "keyboard/key_bindings.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"

const char BANNER_TEXT[] = "Zenlo V2.0 - directory list browser";

void init_defaults() {
  init_screen();
  init_key_bindings();
  CURSORHOME();

  last_prefix[0] = '\0';
  int2e_on = 0;
  global_on = 0;
  translate_on = 0;
  keyboard101_on = 0;
  quit_requested = 0;
  slashoption_on = 1;

  reserved_text[0][0] = '\0';
  reserved_text[1][0] = '\0';
  reserved_count = 0;
  last_file_row = screen_rows - 2;

  retrieve_index = 0;
  for (char* slot : retrieve_ring) slot[0] = '\0';

  color_arrow = 5;
  color_cmdline = 15;
  color_cursormode = 9;
  color_filearea = 14;
  color_header = 15;
  color_reserved = 2;
  color_status = 4;
  color_working = 143;
}

// Placeholders below: the rest of start-up is filled in with the main sequence.
void read_profile([[maybe_unused]] const char* program_path) {}
void on_break() {}
int zenlo_main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) { return 0; }
