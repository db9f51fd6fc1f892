// Capacities of Zenlo's fixed tables and texts, in one place so that every
// part agrees on them.
#pragma once

#include <climits>
#include <cstddef>

constexpr int LINE_LENGTH = 79;  // a display line as built, in cells; its last column
// A display line's bytes: 80 cells (79 and one inserted) of at most 4 bytes, NUL.
constexpr int LINE_SIZE = 4 * (LINE_LENGTH + 1) + 1;
constexpr int PROFILE_PIECE = 109;  // characters read from a profile line at once
constexpr int COMMAND_COL = 7;      // first column of the command-line text
constexpr int COMMAND_EDIT_WIDTH = LINE_LENGTH - COMMAND_COL + 1;  // as painted: columns 7..79
// command_line: its 73 cells of at most 4 bytes, NUL (more than the 109
// characters of a profile line).
constexpr int COMMAND_LINE_SIZE = 4 * COMMAND_EDIT_WIDTH + 1;
constexpr int COMMAND_CLEAR_WIDTH = 72;         // command line after EXECUTE, CMND, CLREOL
constexpr int NAME_SIZE = 257;                  // a Linux name (255 bytes), its listed dot, NUL
constexpr int PATH_SIZE = PATH_MAX + 2;         // current_dir: getcwd() + '/' + NUL
constexpr int PATTERN_SIZE = 120;               // file_pattern: 119 characters + NUL
constexpr int RESERVED_SIZE = LINE_LENGTH + 1;  // a reserved line: one screen line + NUL
constexpr int RING_SLOTS = 5;                   // retrieve_ring slots
constexpr int RING_SIZE = COMMAND_LINE_SIZE;    // a retrieve_ring slot: a whole command line
constexpr int PREFIX_SIZE = LINE_SIZE;          // last_prefix and a command text: a whole line
constexpr int WORD_SIZE = 80;                   // a command word: 79 characters + NUL
constexpr int KEY_CODES = 512;                  // KeyCode 0..511
constexpr int FIRST_FILE_ROW = 3;               // the file area starts below the header and titles
constexpr int MIN_SCREEN_ROWS = 5;              // the fewest rows the layout can be drawn on
