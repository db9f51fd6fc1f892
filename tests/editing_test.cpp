/*
 * Drives the editing keys on an emulated screen and checks that three views of a line stay in
 * step: the cursor globals, the text buffers, and what the screen shows. A test fills a list and
 * paints it, changes a buffer if it needs to, places the cursor, then calls a key function or
 * type_char directly; the paste test instead feeds bytes through key_loop. With top_line at 0, row
 * r shows line_table[r - 3], so row 5 is index 2, and column 1 is character 0; on the command
 * line, row 24, character 0 stands in column 7. The buffers and the cursor are globals, so looping
 * tests build the list again or overwrite the text before each case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "key_loop.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

// 40 characters that show where each one went.
const std::string MARKS = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// Fixture that starts a test with ten entries on rows 3 to 12 and the cursor on the command line.
// The setters write the globals the key functions read, and expect_cursor compares those globals
// with the screen.
class EditingTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
    show_list(10);
  }

  // A painted screen listing count entries (rows 3..count+2 at 25 rows),
  // the cursor at home.
  void show_list(int count, int reserved = 0) {
    make_list(count);
    for (int i = 0; i < count; ++i) {
      char text[LINE_SIZE];
      // The ten leading blanks put the name in column 11. TypedMarksMoveWithTheText relies on this
      // when it types FILE over the same letters.
      snprintf(text, sizeof text, "          FILE%02d   TXT", i);
      set_line(i, padded(text, LINE_LENGTH));
    }
    if (count == 0)
      set_line(0, padded("          ** No files match search criteria **", LINE_LENGTH));
    for (int r = 0; r < reserved; ++r) snprintf(reserved_text[r], RESERVED_SIZE, "reserved %d", r);
    // Set before the layout and the painting, since reserved lines take rows from the list: with
    // 40 entries the last listed row is 23, but 21 with two reserved lines.
    reserved_count = reserved;
    lay_out_screen();
    paint_screen();
    // Besides going to column 7 of row 24, this saves the old position and switches insert mode
    // off. A test that wants insert mode must therefore set it after show_list.
    CURSORHOME();
  }

  // Changes the table but not the screen; a test that compares cells the key does not repaint has
  // to call paint_file_area first. The extra byte copied is the ending zero, so the text and that
  // byte must fit the line.
  static void set_line(int index, const std::string& text) {
    memcpy(line_table[index], text.c_str(), text.size() + 1);
  }
  // Like set_line, this leaves the screen alone. Columns 7 to 79 give the command line room for 73
  // characters.
  static void set_command(const std::string& text) {
    memcpy(command_line, text.c_str(), text.size() + 1);
  }

  void put_cursor(int col, int row) {
    cursor_col = col;
    cursor_row = row;
    // Moves the screen's own cursor to match the two globals; without it expect_cursor could fail
    // on a key that leaves the cursor where it was.
    place_cursor();
  }

  // Checks the position twice, in the globals and on the screen, so a key that updates one and
  // forgets the other fails.
  void expect_cursor(int col, int row) {
    EXPECT_EQ(cursor_col, col);
    EXPECT_EQ(cursor_row, row);
    EXPECT_EQ(vp->cursor_x(), col);
    EXPECT_EQ(vp->cursor_y(), row) << vp->screen_dump();
  }
};

using KeyFunction = void (*)();

// One key press from a start position to the expected end. Columns 1 to 6 of row 24 hold the
// prompt, so a move onto that row raises a smaller column to 7: from column 2 it ends in 7, from
// column 12 it stays in 12.
struct MoveCase {
  const char* name;
  int entries;
  int reserved;
  int col, row;  // start
  KeyFunction key;
  int end_col, end_row;
};

// At 25 rows with 10 entries the listed rows are 3..12 and the command line
// is row 24.
const MoveCase MOVES[] = {
    {"up from row 3 to the command line", 10, 0, 12, 3, CURSORUP, 12, 24},
    {"up from row 3 raises the column", 10, 0, 2, 3, CURSORUP, 7, 24},
    {"up within the list", 10, 0, 30, 8, CURSORUP, 30, 7},
    {"up from the command line to the last listed row", 10, 0, 15, 24, CURSORUP, 15, 12},
    {"up from the command line over reserved lines", 40, 2, 15, 24, CURSORUP, 15, 21},
    {"up on the command line with no entry", 0, 0, 15, 24, CURSORUP, 15, 24},
    {"down from the last listed row", 10, 0, 3, 12, CURSORDOWN, 7, 24},
    {"down within the list", 10, 0, 3, 5, CURSORDOWN, 3, 6},
    {"down from the command line to row 3", 10, 0, 20, 24, CURSORDOWN, 20, 3},
    {"down on the command line with no entry", 0, 0, 20, 24, CURSORDOWN, 20, 24},
    {"down from a full area", 40, 0, 9, 23, CURSORDOWN, 9, 24},
    {"left wraps from column 1", 10, 0, 1, 5, CURSORLEFT, 79, 5},
    {"left wraps from column 7 of the command line", 10, 0, 7, 24, CURSORLEFT, 79, 24},
    {"left", 10, 0, 8, 24, CURSORLEFT, 7, 24},
    {"right wraps on a file row", 10, 0, 79, 5, CURSORRIGHT, 1, 5},
    {"right wraps on the command line", 10, 0, 79, 24, CURSORRIGHT, 7, 24},
    {"right", 10, 0, 6, 5, CURSORRIGHT, 7, 5},
    {"tab to the next line", 10, 0, 30, 5, TAB, 1, 6},
    {"tab from the last listed line", 10, 0, 30, 12, TAB, 7, 24},
    {"tab from the command line", 10, 0, 30, 24, TAB, 1, 3},
    {"tab on the command line with no entry", 0, 0, 30, 24, TAB, 7, 24},
    {"backtab to the previous line", 10, 0, 30, 6, BACKTAB, 1, 5},
    {"backtab from row 3", 10, 0, 30, 3, BACKTAB, 7, 24},
    {"backtab from the command line", 10, 0, 30, 24, BACKTAB, 1, 12},
    {"backtab on the command line with no entry", 0, 0, 30, 24, BACKTAB, 7, 24},
    {"home on a file row", 10, 0, 30, 6, HOME, 1, 6},
    {"home on the command line", 10, 0, 30, 24, HOME, 7, 24},
    {"cursorhome", 10, 0, 30, 6, CURSORHOME, 7, 24},
};

TEST_F(EditingTest, CursorMoves) {
  for (const MoveCase& c : MOVES) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the number of entries decides where the vertical moves
    // end: with 10 entries, up from the command line reaches row 12, and with none it stays on row
    // 24.
    show_list(c.entries, c.reserved);
    put_cursor(c.col, c.row);
    c.key();
    expect_cursor(c.end_col, c.end_row);
  }
}

// END goes one column past the last nonblank, but not beyond 79 and not before the line's first
// column. On the command line "dir" gives 7 + 3 = 10, and 73 characters would give 80, so the
// cursor stops at 79. Leading blanks count: "  a b" ends in column 6.
TEST_F(EditingTest, EndGoesPastTheLastNonBlank) {
  const struct {
    bool command;
    std::string text;
    int col;
  } cases[] = {
      {false, padded("abc", LINE_LENGTH), 4},
      {false, std::string(79, 'x'), 79},
      {false, std::string(80, 'x'), 79},
      {false, std::string(79, ' '), 1},
      {false, "", 1},
      {false, padded("  a b", LINE_LENGTH), 6},
      {true, padded("dir", 73), 10},
      {true, std::string(73, ' '), 7},
      {true, std::string(73, 'c'), 79},
      {true, padded(std::string(72, 'c'), 73), 79},
      {true, "", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int row = c.command ? 24 : 5;
    if (c.command) {
      set_command(c.text);
    } else {
      set_line(2, c.text);
    }
    // Column 40 is none of the expected results, so a key that does nothing fails. The new text
    // was not painted, so END has to take its answer from the buffer.
    put_cursor(40, row);
    END();
    expect_cursor(c.col, row);
  }
}

TEST_F(EditingTest, CursorHomeRemembersAndResetsTheMode) {
  insert_mode = 1;
  put_cursor(12, 5);
  CURSORHOME();
  // The position left behind is what CURSORFLIP later returns to.
  EXPECT_EQ(saved_col, 12);
  EXPECT_EQ(saved_row, 5);
  EXPECT_EQ(insert_mode, 0);
  EXPECT_EQ(vp->row_text(25).substr(0, 10), "Overstrike");
  EXPECT_EQ(vp->cursor_shape(), CURSOR_NORMAL);
  expect_cursor(7, 24);
}

// From a file row the flip goes home and saves where it was; from the command line it goes to the
// saved position and saves its own. The two positions change places, so pressing it again goes
// back.
TEST_F(EditingTest, CursorFlipGoesToTheCommandLineAndBack) {
  put_cursor(12, 5);
  CURSORFLIP();
  expect_cursor(7, 24);
  CURSORFLIP();
  expect_cursor(12, 5);
  EXPECT_EQ(saved_row, 24);
  EXPECT_EQ(saved_col, 7);
}

TEST_F(EditingTest, CursorFlipAfterHomeOnTheCommandLineDoesNothing) {
  put_cursor(30, 24);
  CURSORHOME();
  // CURSORHOME saved (30, 24) and went to column 7. Putting the cursor back makes the saved
  // position equal to the current one, so the flip exchanges two equal places and nothing moves.
  put_cursor(30, 24);
  CURSORFLIP();
  expect_cursor(30, 24);
  EXPECT_EQ(saved_col, 30);
  EXPECT_EQ(saved_row, 24);
}

TEST_F(EditingTest, CursorToggleShowsModeAndShape) {
  CURSORTOGGLE();
  EXPECT_EQ(insert_mode, 1);
  // The four blanks matter: "Overstrike" has ten letters, and writing only the six of "Insert"
  // over it would leave "Insertrike".
  EXPECT_EQ(vp->row_text(25).substr(0, 10), "Insert    ");
  EXPECT_EQ(vp->color_at(1, 25), LIGHTBLUE);
  EXPECT_EQ(vp->cursor_shape(), CURSOR_BLOCK);
  expect_cursor(7, 24);
  CURSORTOGGLE();
  EXPECT_EQ(insert_mode, 0);
  EXPECT_EQ(vp->row_text(25).substr(0, 10), "Overstrike");
  EXPECT_EQ(vp->cursor_shape(), CURSOR_NORMAL);
}

TEST_F(EditingTest, OverstrikeWritesOneCharacter) {
  // A character typed in a Cmd field makes its line hold a command, shown
  // in reverse video (PENDING), with the count on the status line; once it
  // does, each further character is one written cell again.
  const struct {
    int col, row;
    int color;
    bool becomes_pending;
    int next_col;
  } cases[] = {{3, 5, WHITE | REVERSE_VIDEO, true, 4},
               {79, 5, YELLOW, false, 1},
               {10, 24, WHITE, false, 11},
               {79, 24, WHITE, false, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    show_list(10);
    put_cursor(c.col, c.row);
    // The counter only grows, so a single key's output is measured as a difference.
    long before = vp->chars_written;
    type_char('x');
    if (!c.becomes_pending) {
      EXPECT_EQ(vp->chars_written - before, 1);
    }
    EXPECT_EQ(vp->char_at(c.col, c.row), 'x');
    EXPECT_EQ(vp->color_at(c.col, c.row), c.color);
    const char* text = c.row == 24 ? command_line : line_table[2];
    // Turns a column into an index: column 3 of a file row is character 2, column 10 of the
    // command line is character 3, and column 79 is character 78 or 72.
    int pos = c.col - (c.row == 24 ? 7 : 1);
    EXPECT_EQ(text[pos], 'x');
    // Overstriking replaces a character, so the lengths stay 73 and 79 even when the last column
    // is typed into.
    EXPECT_EQ(strlen(text), c.row == 24 ? 73u : 79u);
    expect_cursor(c.next_col, c.row);
    if (c.becomes_pending) {
      EXPECT_NE(vp->row_text(25).find("Pending = 1"), std::string::npos) << vp->row_text(25);
      before = vp->chars_written;
      type_char('y');
      EXPECT_EQ(vp->chars_written - before, 1);
      EXPECT_EQ(vp->color_at(c.col + 1, c.row), c.color);
    }
  }
}

// With 72 characters, column 79 is index 72, where the ending zero stands. Typing there overwrites
// that zero, so a new one has to follow for the text to end after the "z".
TEST_F(EditingTest, OverstrikeJustPastTheEndLengthensTheText) {
  set_command(padded("cd", 72));
  put_cursor(79, 24);
  type_char('z');
  EXPECT_EQ(std::string(command_line), padded("cd", 72) + "z");
}

// Inserting pushes the rest of the line right until the buffer is full: 73 characters on the
// command line, 80 on a file line. A full command line of 40 + 33 characters becomes 1 + 40 + 32,
// losing its last. A file line may thus hold one character more than the cursor can reach.
TEST_F(EditingTest, InsertKeepsTheLimits) {
  const struct {
    const char* name;
    bool command;
    std::string text;
    int col;
    std::string result;
  } cases[] = {
      {"full command line drops its 73rd", true, MARKS + std::string(33, '.'), 7,
       "#" + MARKS + std::string(32, '.')},
      {"short command line", true, "dir", 8, "d#ir"},
      {"command line after CLREOL grows to 73", true, padded("ab", 72), 7, "#" + padded("ab", 72)},
      {"79-character line grows to 80", false, MARKS + std::string(39, '-'), 3,
       "ab#" + MARKS.substr(2) + std::string(39, '-')},
      {"80-character line drops its 80th", false, MARKS + std::string(40, '-'), 3,
       "ab#" + MARKS.substr(2) + std::string(39, '-')},
      {"insert in column 79", false, std::string(79, '-'), 79, std::string(78, '-') + "#-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_list(10);
    int row = c.command ? 24 : 5;
    int first = c.command ? 7 : 1;
    if (c.command) {
      set_command(c.text);
    } else {
      set_line(2, c.text);
    }
    insert_mode = 1;
    put_cursor(c.col, row);
    type_char('#');
    EXPECT_EQ(std::string(c.command ? command_line : line_table[2]), c.result);
    // The whole text is shown again from the line's first column.
    EXPECT_EQ(vp->row_text(row).substr(first - 1, c.result.size()), c.result) << vp->screen_dump();
    EXPECT_EQ(vp->color_at(first, row), c.command ? WHITE : YELLOW);
    // Typing in column 79 wraps the cursor to the line's first column in insert mode too.
    expect_cursor(c.col == 79 ? first : c.col + 1, row);
  }
}

// One editing key on a known line, with the whole resulting text. BACKSPACE depends on the mode:
// from column 5 it takes the "d" at index 3, closing the gap in insert mode but leaving a blank in
// overstrike mode. DELETE closes up in both modes. Closing up adds a blank at the end, so the
// length is kept.
struct EditCase {
  const char* name;
  bool command;
  int insert;
  int col;
  KeyFunction key;
  std::string result;
  int end_col;
};

// Starting from MARKS + dots as the text under the cursor.
const EditCase EDITS[] = {
    {"backspace in insert mode closes up", false, 1, 5, BACKSPACE,
     "abc" + MARKS.substr(4) + std::string(39, '.') + " ", 4},
    {"backspace in overstrike mode blanks", false, 0, 5, BACKSPACE,
     "abc " + MARKS.substr(4) + std::string(39, '.'), 4},
    {"backspace in column 1", false, 1, 1, BACKSPACE, MARKS + std::string(39, '.'), 1},
    {"backspace in column 7 of the command line", true, 1, 7, BACKSPACE,
     MARKS + std::string(33, '.'), 7},
    {"backspace on the command line", true, 0, 9, BACKSPACE,
     "a cdefgh" + MARKS.substr(8) + std::string(33, '.'), 8},
    {"delete closes up in overstrike mode", false, 0, 3, DELETE,
     "abd" + MARKS.substr(4) + std::string(39, '.') + " ", 3},
    {"delete on the command line", true, 1, 7, DELETE, MARKS.substr(1) + std::string(33, '.') + " ",
     7},
    {"clreol on a file row pads to 79", false, 0, 5, CLREOL, padded("abcd", LINE_LENGTH), 5},
    {"clreol on the command line pads to 72", true, 0, 10, CLREOL, padded("abc", 72), 10},
    {"clreol in column 1", false, 0, 1, CLREOL, std::string(79, ' '), 1},
};

TEST_F(EditingTest, EditsChangeOneLine) {
  for (const EditCase& c : EDITS) {
    SCOPED_TRACE(c.name);
    show_list(10);
    int row = c.command ? 24 : 5;
    int first = c.command ? 7 : 1;
    if (c.command) {
      set_command(MARKS + std::string(33, '.'));
    } else {
      set_line(2, MARKS + std::string(39, '.'));
    }
    // The setters above changed only the buffers. Painting first makes the columns that the key
    // need not redraw match the expected text.
    paint_file_area();
    paint_command_line();
    // The line below is kept for comparison, to show that an edit does not run over into its
    // neighbour.
    std::string other_line = line_table[3];
    insert_mode = c.insert;
    put_cursor(c.col, row);
    // An edit has to repaint in place; the count must be the same afterwards, so clearing the
    // whole screen for it would fail.
    int clears = vp->screen_clears;
    c.key();
    EXPECT_EQ(std::string(c.command ? command_line : line_table[2]), c.result);
    EXPECT_EQ(vp->row_text(row).substr(first - 1, c.result.size()), c.result) << vp->screen_dump();
    EXPECT_EQ(std::string(line_table[3]), other_line);
    EXPECT_EQ(vp->screen_clears, clears);
    expect_cursor(c.end_col, row);
  }
}

// CLREOL leaves 72 characters in the buffer, so column 79 has no character behind it and its old
// "q" must be blanked separately. From column 20, 13 letters stay and the rest turns blank; from
// column 79, 72 stay and just the last goes.
TEST_F(EditingTest, ClreolOnTheCommandLineClearsColumn79Too) {
  for (int col : {20, 79}) {
    SCOPED_TRACE(col);
    set_command(std::string(73, 'q'));
    paint_command_line();
    put_cursor(col, 24);
    CLREOL();
    EXPECT_EQ(std::string(command_line),
              padded(std::string(static_cast<size_t>(col - 7), 'q'), 72));
    EXPECT_EQ(vp->row_text(24).substr(6, 73),
              padded(std::string(static_cast<size_t>(col - 7), 'q'), 73));
    EXPECT_EQ(vp->color_at(79, 24), WHITE);
    expect_cursor(col, 24);
  }
}

// A paste longer than its line fills it to the last column and no further:
// wrapping would type its tail over its start.
TEST_F(EditingTest, APasteStopsAtTheLastColumnWithABellForEachCharacterLost) {
  struct Case {
    const char* label;
    // The TAB for the file row leads from the command line to row 3, column 1.
    const char* keys;  // from the command line to the line pasted into
    int row, first_col;
  };
  const Case cases[] = {{"command line", "", 24, 7}, {"file row", "\t", 3, 1}};
  std::string text;
  // Ninety characters are more than either line holds. The alphabet repeats every 26, so a tail
  // typed over the start would show as different letters.
  for (int i = 0; i < 90; ++i) text += static_cast<char>('A' + i % 26);
  for (const Case& c : cases) {
    for (int insert = 0; insert <= 1; ++insert) {
      SCOPED_TRACE(std::string(c.label) + (insert ? ", insert" : ", overstrike"));
      show_list(10);
      // Removes what the pass before pasted; show_list does not set the command line's text
      // itself.
      set_command(std::string(73, ' '));
      // 79 - 7 + 1 = 73 columns on the command line, 79 on a file row.
      const int room = LINE_LENGTH - c.first_col + 1;
      const int bells = vp->bells;
      // The whole input is queued before the loop starts: the way to the line, INSERT if wanted,
      // the text between the terminal's bracketed paste markers, and F3 to end key_loop. Without
      // the markers the characters would count as typed and wrap at column 79.
      vp->type_bytes(std::string(c.keys) + (insert ? key_bytes("INSERT") : "") + "\x1b[200~" +
                     text + "\x1b[201~" + key_bytes("F3"));
      key_loop();
      // One bell for each character that found no room: 90 - 73 = 17 on the command line, 90 - 79
      // = 11 on the file row.
      EXPECT_EQ(vp->bells - bells, 90 - room);
      EXPECT_EQ(vp->row_text(c.row).substr(static_cast<size_t>(c.first_col - 1),
                                           static_cast<size_t>(room)),
                text.substr(0, static_cast<size_t>(room)));
      const char* typed = c.row == 24 ? command_line : line_table[0];
      // Compares only the columns pasted into, since inserting can leave a pushed blank as the
      // 80th character of a file line.
      EXPECT_EQ(std::string(typed, static_cast<size_t>(room)),
                text.substr(0, static_cast<size_t>(room)));
      EXPECT_EQ(cursor_col, LINE_LENGTH);
      // F3 ended the loop through this flag; it is cleared so that the next pass can run key_loop
      // again.
      quit_requested = 0;
    }
  }
}

TEST_F(EditingTest, ResetlineOnTheCommandLine) {
  set_command(padded("del *.*", 73));
  put_cursor(20, 24);
  RESETLINE();
  EXPECT_EQ(std::string(command_line), std::string(73, ' '));
  // Six prompt characters and 74 blanks make the full 80 columns; the last blank lies beyond the
  // 73 characters of text.
  EXPECT_EQ(vp->row_text(24), "====> " + std::string(74, ' '));
  EXPECT_EQ(vp->color_at(1, 24), MAGENTA);
  expect_cursor(7, 24);
}

// RESETLINE throws away what was typed and builds the line from its file entry. The table
// therefore needs real entries here, where show_list writes just the text of the lines.
TEST_F(EditingTest, ResetlineFormatsTheEntryAgain) {
  make_list(3);
  for (int i = 0; i < 3; ++i) {
    FileEntry& e = file_table[i];
    e = FileEntry{};
    e.attribute = ATTR_ARCHIVE;
    e.size = 100u * static_cast<unsigned>(i);
    e.date = (40 << 9) | (1 << 5) | 1;
    e.name = file_names.keep(("FILE" + std::to_string(i) + ".TXT").c_str());
    format_entry_line(line_table[i], i);
  }
  paint_file_area();
  // The expected text is taken before typing. Row 4 shows index 1, so the name in it must be
  // FILE1.
  std::string formatted = line_table[1];
  ASSERT_NE(formatted.find("FILE1"), std::string::npos) << formatted;

  put_cursor(1, 4);
  for (char ch : std::string("copy / x")) type_char(ch);
  ASSERT_NE(std::string(line_table[1]), formatted);
  // Moved away from column 1, so that ending there proves RESETLINE moved the cursor.
  put_cursor(30, 4);
  RESETLINE();
  EXPECT_EQ(std::string(line_table[1]), formatted);
  EXPECT_EQ(vp->row_text(4).substr(0, formatted.size()), formatted);
  // A command typed in the Cmd field turns the line to reverse video, so the plain colour shows
  // that the line no longer counts as pending.
  EXPECT_EQ(vp->color_at(1, 4), YELLOW);
  expect_cursor(1, 4);
}

// CURSORFLIP can lead back to row 3 after the list went empty; RESETLINE
// there restores the no-files line, not a line of the entry that was.
TEST_F(EditingTest, ResetlineOnAnEmptyListKeepsTheNoFilesLine) {
  const std::string no_files =
      padded("          ** No files match search criteria **", LINE_LENGTH);
  show_list(0);
  file_table.resize(1);  // a stale entry beyond the list's end
  FileEntry& stale = file_table[0];
  stale = FileEntry{};
  stale.attribute = ATTR_ARCHIVE;
  stale.name = file_names.keep("GONE.TXT");
  put_cursor(1, 3);
  for (char ch : std::string("typed")) type_char(ch);
  put_cursor(20, 3);
  RESETLINE();
  EXPECT_EQ(std::string(line_table[0]), no_files);
  EXPECT_EQ(vp->row_text(3), padded(no_files, 80)) << vp->screen_dump();
  EXPECT_EQ(vp->color_at(1, 3), YELLOW);
  expect_cursor(1, 3);
  // Painted once more from the table, to show that a later repaint does not bring the typed text
  // or the old entry back.
  paint_file_area();
  EXPECT_EQ(vp->row_text(3), padded(no_files, 80)) << vp->screen_dump();
}

// A row left over from a longer list, or a list scrolled to line 0 of an
// empty table, maps past either end of line_table: edits there touch
// nothing, but the cursor still moves as the key says.
TEST_F(EditingTest, EditsOutsideTheTableAreIgnored) {
  // The index is top + row - 3. The first place gives -1 and the second line_table.size(), one
  // step past either end; the third gives size + 16, well beyond.
  const struct {
    int top;
    int row;
  } places[] = {{-1, 3}, {line_table.size() - 2, 5}, {line_table.size() - 1, 20}};
  const int last = line_table.size() - 1;
  // The end columns follow from the start in column 10. END finds no text outside the table, so it
  // goes to column 1 as on a blank line.
  const struct {
    const char* name;
    KeyFunction key;
    int end_col;
  } keys[] = {{"backspace", BACKSPACE, 9},
              {"delete", DELETE, 10},
              {"clreol", CLREOL, 10},
              {"resetline", RESETLINE, 1},
              {"end", END, 1}};
  for (const auto& place : places) {
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(k.name) + " at top " + std::to_string(place.top));
      top_line = place.top;
      // The first and last lines are the neighbours of indexes -1 and size. Filled with different
      // letters, they show a write that slips over the edge by one line.
      set_line(last, std::string(79, 'L'));
      set_line(0, std::string(79, 'F'));
      put_cursor(10, place.row);
      long before = vp->chars_written;
      k.key();
      // Nothing may be painted either, or the screen would show an edit that no buffer holds.
      EXPECT_EQ(vp->chars_written, before);
      EXPECT_EQ(std::string(line_table[last]), std::string(79, 'L'));
      EXPECT_EQ(std::string(line_table[0]), std::string(79, 'F'));
      EXPECT_EQ(cursor_col, k.end_col);
    }
    for (int insert = 0; insert <= 1; ++insert) {
      // Both modes are tried, as inserting moves text while overstriking replaces one character;
      // outside the table each still advances the cursor from 10 to 11.
      insert_mode = insert;
      put_cursor(10, place.row);
      long before = vp->chars_written;
      type_char('x');
      EXPECT_EQ(vp->chars_written, before);
      EXPECT_EQ(std::string(line_table[last]), std::string(79, 'L'));
      expect_cursor(11, place.row);
    }
  }
}

}  // namespace

// Which columns count as typed, through edits that move text about. A
// script types its characters at the cursor; "@n" puts the cursor on column
// n, "^" switches insert mode, "<" is BACKSPACE, ">" DELETE, "|" CLREOL.
TEST_F(EditingTest, TypedMarksMoveWithTheText) {
  // A script and the marks it must leave. In "@5xy@1^ab" the marks of "xy" start in columns 5 and
  // 6, and two inserts before them push these to 7 and 8. In the last case three inserts push
  // columns 78 and 79 to 81 and 82, beyond the 80 a line can hold, so their marks vanish.
  struct {
    const char* script;
    const char* marks;  // columns 1..24: '#' typed
  } cases[] = {
      {"rm", "##......................"},
      {"@11FILE", "..........####.........."},  // equal to what was there: typed
      {"^ab", "##......................"},
      {"@5xy@1^ab", "##....##................"},
      {"ls@3>>", "##......................"},
      {"ls@1^>", "#......................."},
      {"@5abc@1^>>", "..###..................."},
      {"@5abc@4^<", "...###.................."},
      {"abc@3<", "#.#....................."},  // overstrike: the blank is no text
      {"abcdef@3|", "##......................"},
      {"@78xy@1^zzz", "###....................."},  // pushed off the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    show_list(10);
    insert_mode = 0;
    put_cursor(1, 4);
    for (const char* p = c.script; *p != '\0'; ++p) {
      if (*p == '@') {
        char* end;
        put_cursor(static_cast<int>(strtol(p + 1, &end, 10)), 4);
        // strtol stops after the digits, and the loop then steps forward once more, so p goes back
        // to the last digit. In "@11FILE" it rests on the second 1 and the next character handled
        // is the F.
        p = end - 1;
      } else if (*p == '^') {
        CURSORTOGGLE();
      } else if (*p == '<') {
        BACKSPACE();
      } else if (*p == '>') {
        DELETE();
      } else if (*p == '|') {
        CLREOL();
      } else {
        type_char(*p);
      }
    }
    std::string marks;
    for (int k = 0; k < 24; ++k) marks += line_typed[1][k] ? '#' : '.';
    EXPECT_EQ(marks, c.marks);
    // Marks beyond the 24 compared must be clear as well, up to the end of the array; this catches
    // a mark left behind by text pushed off the end.
    for (int k = 24; k < LINE_SIZE; ++k) EXPECT_FALSE(line_typed[1][k]) << k;
    EXPECT_FALSE(line_typed[0][0]);
    put_cursor(1, 4);
    RESETLINE();
    // RESETLINE must clear the marks along with the text, or the restored columns would still
    // count as typed.
    for (int k = 0; k < LINE_SIZE; ++k) ASSERT_FALSE(line_typed[1][k]) << k;
  }
}
