// COLOR, the switches and the reserved lines.
#pragma once

struct ColorArea {
  const char* name;
  int* variable;  // nullptr in the end row
};

constexpr int COLOR_AREA_ROWS = 10;
extern const ColorArea color_areas[COLOR_AREA_ROWS + 1];  // ended by {"", nullptr}
extern const char* const color_names[16];

void set_color(char* rest);
void set_switch(const char* command_word, int* switch_variable, char* rest);
void set_reserved_line(int line, char* rest);
