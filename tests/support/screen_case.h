// A case as the user meets it, kept as data: files in a fresh directory,
// Zenlo started there on a terminal of some size, keys typed, and a block
// of the screen they leave, with its colours and the cursor. The same case
// runs on the virtual screen (ZenloTest::run_case) and on the real program
// on a pseudo-terminal (run_case_on_pty).
//
// tests/data/screen_cases.txt holds the cases; its head says how they are
// written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/screen_reader.h"

class TempDir;

// One row of the expected block.
struct ExpectedRow {
  int row = 0;             // 1-based; 0: the first row that holds find
  std::string find;        // for a row given by what it shows
  int col = 1;             // where text starts
  std::string text;        // one character a cell, a wide one followed by a blank
  bool rest_blank = true;  // the cells after text are blank to the end of the row
  std::string colors;      // one letter a cell of text (see color_of_letter), ' ' or '.' unchecked
};

struct ScreenCase {
  std::string label;
  std::string where;  // the case's place in its file, for messages
  int rows = 25;
  int cols = 80;
  // "name" an empty file, "name:size" one of that size (sparse), "name/" a
  // directory; each dated 21 December 1991, 9:05:30 UTC.
  std::vector<std::string> files;
  // Typed one piece after another: text as typed, or one key's bytes.
  std::vector<std::string> keys;
  std::vector<ExpectedRow> screen;
  int cursor_row = 0;  // 0: the cursor is not checked
  int cursor_col = 0;
  std::string only;  // "virtual" or "pty" when the case applies to one screen
  std::string why;   // and why
};

// A case in a test's name or message: its label.
void PrintTo(const ScreenCase& c, std::ostream* out);

// The cases of tests/data/screen_cases.txt, and what could not be read there.
const std::vector<ScreenCase>& screen_cases();
const std::vector<std::string>& screen_case_errors();

// Zenlo's colour number of a letter of a colour map: k b g c r m y w for
// black, blue, green, cyan, red, magenta, brown and light grey, the capital
// for the bright one of each (dark grey, light blue, ..., yellow, white);
// -1 for any other.
int color_of_letter(char letter);

// Makes the case's files in dir.
void make_case_files(const ScreenCase& c, const TempDir& dir);

// Every way in which the screen differs from the case's block and cursor;
// none when it shows them.
std::vector<std::string> screen_differences(const ScreenCase& c, const ScreenReader& screen);

// A failure of the test, with every difference and the screen, when the
// screen is not the case's.
void expect_case_screen(const ScreenCase& c, const ScreenReader& screen);

// Runs the case on the real program on a pseudo-terminal, keys typed once
// its first screen stands (the command line on the row above the last, the
// status below it), and checks the screen; then the quit key ends the
// program (unless the keys did).
void run_case_on_pty(const ScreenCase& c);
