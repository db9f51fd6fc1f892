// The colour numbers of Zenlo's screen areas (the DOS ones): 0..15, and
// BLINK added to blink, REVERSE_VIDEO for reverse video.
#pragma once

// The sixteen colours in the order of their numbers, 0..15; the enum and
// COLOR's table of names are both made from this list.
#define ZENLO_COLORS(X) \
  X(BLACK)              \
  X(BLUE)               \
  X(GREEN)              \
  X(CYAN)               \
  X(RED)                \
  X(MAGENTA)            \
  X(BROWN)              \
  X(LIGHTGRAY)          \
  X(DARKGRAY)           \
  X(LIGHTBLUE)          \
  X(LIGHTGREEN)         \
  X(LIGHTCYAN)          \
  X(LIGHTRED)           \
  X(LIGHTMAGENTA)       \
  X(YELLOW)             \
  X(WHITE)

// clang-format off
enum ColorNumber {
#define ZENLO_COLOR_NUMBER(name) name,
  ZENLO_COLORS(ZENLO_COLOR_NUMBER)
#undef ZENLO_COLOR_NUMBER
  BLINK = 128,
  REVERSE_VIDEO = 256  // foreground and background swapped: stands out in any colours
};
// clang-format on

#define ZENLO_COUNT_COLOR(name) +1
constexpr int COLOR_COUNT = 0 ZENLO_COLORS(ZENLO_COUNT_COLOR);
#undef ZENLO_COUNT_COLOR
static_assert(COLOR_COUNT == 16 && WHITE == 15, "sixteen colours, numbered 0..15");
