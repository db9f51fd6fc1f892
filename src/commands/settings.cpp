/*
 * Carries out the commands that change a colour, an ON/OFF switch or a reserved line by writing
 * straight into the shared globals. Words are taken from the text behind the command word,
 * upper-cased and compared with fixed words; one that does not match brings an error message and
 * leaves the variable as it was. Colour and reserved-line changes also set screen_dirty, which
 * asks for a full repaint, while a switch change only stores 1 or 0.
 */
#include "commands/settings.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_words.h"
#include "commands/interpreter.h"
#include "core/colors.h"
#include "core/globals.h"
#include "screen/painting.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"
#include "textutil/table_checks.h"

constexpr ColorArea color_areas[COLOR_AREA_ROWS + 1] = {
    {"ARROW", &color_arrow},
    {"CMDLINE", &color_cmdline},
    {"CURSORMODE", &color_cursormode},
    {"FILEAREA", &color_filearea},
    {"HEADER", &color_header},
    {"RESERVED", &color_reserved},
    {"STATUS", &color_status},
    {"WORKING", &color_working},
    {"PENDING", &color_pending},
    {"FAILED", &color_failed},
    {"", nullptr},
};

#define ZENLO_COLOR_NAME(name) #name,
const char* const color_names[16] = {ZENLO_COLORS(ZENLO_COLOR_NAME)};
#undef ZENLO_COLOR_NAME

namespace {

// A lost row would leave an empty one before the end row.
constexpr bool color_areas_sound() {
  return names_filled_and_unique(color_areas, COLOR_AREA_ROWS, &ColorArea::name) &&
         *color_areas[COLOR_AREA_ROWS].name == '\0';
}
static_assert(color_areas_sound(), "an area row lost or written twice, or the end row misplaced");

}  // namespace

namespace {

// Lies above the colour numbers 0..15, so adding it keeps the colour itself in the low bits.
constexpr int WORKING_BLINK = 128;

}  // namespace

void set_color(char* rest) {
  std::vector<char> area(word_buffer(rest));
  std::vector<char> color(word_buffer(rest));
  char* cursor = rest;
  next_word(&cursor, area.data(), area.size());
  next_word(&cursor, color.data(), color.size());
  if (area[0] == '\0' || color[0] == '\0') {
    show_error("COLOR area color,   ie:  COLOR status white");
    return;
  }
  upper_case(area.data());
  upper_case(color.data());

  // The end row is known by its null variable, so once the check below has passed, row->variable
  // can be written through.
  const ColorArea* row = color_areas;
  while (row->variable != nullptr && std::strcmp(row->name, area.data()) != 0) ++row;
  if (row->variable == nullptr) {
    show_error(quoted_word_message(area.data(), "' is not a valid area.").c_str());
    return;
  }

  // The index found is the colour number itself, because the names and the enum come from the same
  // list: RED is found at 4. Reaching 16 means that no name matched.
  int value = 0;
  while (value < 16 && std::strcmp(color_names[value], color.data()) != 0) ++value;
  if (value == 16) {
    show_error(quoted_word_message(color.data(), "' is not a valid color.").c_str());
    return;
  }

  // WORKING keeps its blink whatever colour is chosen: WHITE gives 15 + 128 = 143, the same as its
  // start-up value.
  if (row->variable == &color_working) value += WORKING_BLINK;
  *row->variable = value;
  screen_dirty = 1;
}

void set_switch(const char* command_word, int* switch_variable, char* rest) {
  std::vector<char> word(word_buffer(rest));
  char* cursor = rest;
  next_word(&cursor, word.data(), word.size());
  upper_case(word.data());
  if (std::strcmp(word.data(), "ON") == 0) {
    *switch_variable = 1;
  } else if (std::strcmp(word.data(), "OFF") == 0) {
    *switch_variable = 0;
  } else {
    std::string message = "Correct syntax is: " + plain_safe_text(command_word) + " ON|OFF";
    show_error(message.c_str());
  }
}

void set_reserved_line(int line, char* rest) {
  if (line != 1 && line != 2) return;
  // Only the blank that ends the command word goes; further leading blanks
  // are part of the text.
  const char* text = rest[0] != '\0' ? rest + 1 : rest;
  // A profile line can be longer than a screen row: cut it to the row.
  copy_text(reserved_text[line - 1], text, RESERVED_SIZE);

  // Counted afresh from both texts, so emptying a line lowers it; with only the second line filled
  // it is 1.
  reserved_count = (reserved_text[0][0] != '\0') + (reserved_text[1][0] != '\0');
  lay_out_screen();
  screen_dirty = 1;
}
