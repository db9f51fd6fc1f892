/*
 * Paints into a virtual terminal and compares its text, colours and cursor with what the globals
 * call for. Each test starts from default settings at a chosen height, fills the list and reserved
 * texts, then calls one painter or the whole screen. From the top, the rows are header, column
 * titles, files, up to two reserved lines, command line and status line. The expected row numbers
 * follow from that order and the height, so a change to the layout shifts them in many tests at
 * once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "screen/repaint.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

// Entry i's display line: recognisable, 79 characters.
std::string entry_text(int i) {
  char text[LINE_SIZE];
  snprintf(text, sizeof text, "          ENTRY%03d TXT    %5d  1-Jan-2020  0:00.00", i, i);
  return padded(text, LINE_LENGTH);
}

const char NO_FILES_LINE[] = "          ** No files match search criteria **";

class ScreenTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    start(25);
  }

  // A fresh start on a terminal of this height with the default settings.
  void start(int rows) {
    use_screen(rows);
    init_defaults();
    copy(current_dir, "/home/user/");
    copy(file_pattern, "*.*");
  }

  // Copies the terminator too. Nothing checks the size, so the target must have room for the text
  // and one byte more.
  static void copy(char* dest, const std::string& text) {
    memcpy(dest, text.c_str(), text.size() + 1);
  }

  void fill_list(int count) {
    make_list(count);
    // The status line takes its count from this variable, so it has to be set along with the list.
    status_file_count = count;
    for (int i = 0; i < count; ++i) copy(line_table[i], entry_text(i));
    // The notice sits in row 0 of the table although the list has no entries.
    if (count == 0) copy(line_table[0], padded(NO_FILES_LINE, LINE_LENGTH));
  }

  void set_reserved(const char* first, const char* second) {
    copy(reserved_text[0], first);
    copy(reserved_text[1], second);
    // An empty string means an unused slot, so "" and "R2" count as one line. The layout must be
    // redone afterwards, because the count decides where the file area ends.
    reserved_count = (first[0] != '\0') + (second[0] != '\0');
    lay_out_screen();
  }

  // Every cell of columns from..to on the row has this colour.
  void expect_color(int row, int from, int to, int color) {
    for (int col = from; col <= to; ++col) {
      // The assertion leaves this helper at the first wrong cell, so one bad row prints one screen
      // dump and not up to 80; the calling test goes on. Note that color_at takes the column
      // first.
      ASSERT_EQ(vp->color_at(col, row), color) << "col " << col << " row " << row << "\n"
                                               << vp->screen_dump();
    }
  }

  void expect_row(int row, const std::string& text) {
    // Comparing all 80 columns also catches leftovers to the right of the text.
    EXPECT_EQ(vp->row_text(row), padded(text, 80)) << "row " << row << "\n" << vp->screen_dump();
  }
};

TEST_F(ScreenTest, LayoutAt25RowsWithAShortList) {
  fill_list(3);
  total_size = 1234;
  paint_screen();

  expect_row(1, padded("Path = /home/user/*.*", 58) + " ZENLO 2.0 for Linux  ");
  expect_color(1, 1, 80, WHITE);
  expect_row(2, " Cmd      Name     Ext     Size      Date         Time");
  expect_color(2, 1, 54, GREEN);
  for (int row = 3; row <= 5; ++row) {
    expect_row(row, entry_text(row - FIRST_FILE_ROW));
    expect_color(row, 1, 79, YELLOW);
  }
  for (int row = 6; row <= 23; ++row) expect_row(row, "");
  EXPECT_EQ(last_listed_row, 5);
  expect_row(24, "====> ");
  expect_color(24, 1, 5, MAGENTA);
  expect_color(24, 7, 79, WHITE);
  expect_row(25, "Overstrike    Line = 1       Files = 3       Total Size = 1234 Bytes");
  expect_color(25, 1, 10, LIGHTBLUE);
  // The colour ends with the text: 14 columns for the mode field and 54 for the numbers make 68.
  expect_color(25, 15, 68, RED);
  EXPECT_EQ(vp->cursor_shape(), CURSOR_HIDDEN);
  EXPECT_EQ(vp->screen_clears, 1);
}

TEST_F(ScreenTest, LayoutAt50RowsWithTwoReservedLines) {
  start(50);
  fill_list(60);
  set_reserved("first reserved", "second reserved");
  paint_screen();

  EXPECT_EQ(screen_rows, 50);
  EXPECT_EQ(command_row, 49);
  // Of 50 rows the last two are status and command line, and the reserved lines take 47 and 48.
  // That leaves rows 3 to 46 for entries 0 to 43.
  for (int row = 3; row <= 46; ++row) expect_row(row, entry_text(row - FIRST_FILE_ROW));
  EXPECT_EQ(last_listed_row, 46);
  expect_row(47, "first reserved");
  expect_row(48, "second reserved");
  expect_color(47, 1, 14, GREEN);
  expect_color(48, 1, 15, GREEN);
  EXPECT_EQ(vp->row_text(49).substr(0, 6), "====> ");
  EXPECT_EQ(vp->row_text(50).substr(0, 25), "Overstrike    Line = 1   ");
}

// A single reserved text lands right above the command line, whichever
// slot holds it, and the file area stops above it.
TEST_F(ScreenTest, SingleReservedLineSitsAboveTheCommandLine) {
  const struct {
    const char* first;
    const char* second;
  } cases[] = {{"only first", ""}, {"", "only second"}};
  for (const auto& c : cases) {
    start(25);
    fill_list(40);
    set_reserved(c.first, c.second);
    paint_screen();
    SCOPED_TRACE(std::string(c.first) + c.second);
    // With the command line on row 24 and the reserved text on 23, files end at row 22, which
    // shows entry 22 - 3 = 19.
    EXPECT_EQ(last_listed_row, 22);
    expect_row(22, entry_text(19));
    expect_row(23, std::string(c.first) + c.second);
  }
}

TEST_F(ScreenTest, EmptyListShowsOnlyTheNoFilesLine) {
  fill_list(30);
  paint_screen();
  fill_list(0);
  paint_file_area();

  expect_row(3, NO_FILES_LINE);
  expect_color(3, 1, 79, YELLOW);
  for (int row = 4; row <= 23; ++row) expect_row(row, "");
  // The notice is not an entry, so the last listed row is the one above the file area.
  EXPECT_EQ(last_listed_row, 2);
}

TEST_F(ScreenTest, ShorterListClearsTheRowsBelowIt) {
  fill_list(30);
  paint_screen();
  EXPECT_EQ(last_listed_row, 23);
  fill_list(4);
  // Only entries 2 and 3 remain from here, so rows 5 to 23 must be wiped of the longer list
  // without touching the command line on row 24.
  top_line = 2;
  paint_file_area();

  expect_row(3, entry_text(2));
  expect_row(4, entry_text(3));
  for (int row = 5; row <= 23; ++row) {
    expect_row(row, "");
    expect_color(row, 1, 80, YELLOW);
  }
  EXPECT_EQ(last_listed_row, 4);
  expect_row(24, "====> " + std::string(73, ' '));
}

TEST_F(ScreenTest, LongPathIsCutBesideTheTitle) {
  // The longest directory the system can hand back, and a long pattern.
  std::string dir = "/" + std::string(PATH_SIZE - 3, 'd') + "/";
  copy(current_dir, dir);
  const std::string pattern(PATTERN_SIZE - 1, 'P');
  copy(file_pattern, pattern);
  paint_header();
  // Its end is shown, behind a mark that something was left out.
  expect_row(1, "Path = ..." + pattern.substr(pattern.size() - 48) + " ZENLO 2.0 for Linux  ");
  expect_color(1, 1, 80, WHITE);

  copy(current_dir, "/" + std::string(200, 'd') + "/project/");
  copy(file_pattern, "*.c");
  paint_header();
  expect_row(1, "Path = ..." + std::string(36, 'd') + "/project/*.c ZENLO 2.0 for Linux  ");
}

TEST_F(ScreenTest, PathShorterThanTheHeaderIsPaddedOverOldText) {
  vp->move_cursor(1, 1);
  vp->write_text(std::string(80, '#').c_str());
  paint_header();
  expect_row(1, padded("Path = /home/user/*.*", 58) + " ZENLO 2.0 for Linux  ");
}

TEST_F(ScreenTest, StatusNumbers) {
  const struct {
    int top;
    int files;
    uint64_t total;
    const char* text;
  } cases[] = {
      {0, 3, 0, "Line = 1       Files = 3       Total Size = 0 Bytes"},
      {-1, 0, 0, "Line = 0       Files = 0       Total Size = 0 Bytes"},
      {99, 100, 123456, "Line = 100     Files = 100     Total Size = 123456 Bytes"},
      {11110, 512, 5000000000ull, "Line = 11111    Files = 512     Total Size = 5000000000 Bytes"},
      {0, 1, ~uint64_t{0} - 1,
       "Line = 1       Files = 1       Total Size = 18446744073709551614 Bytes"},
  };
  // The line shown is top_line + 1, so -1 in an empty list reads 0. The largest total makes a text
  // of 70 characters, and only 66 fit after the 14 columns of the mode field.
  for (const auto& c : cases) {
    top_line = c.top;
    status_file_count = c.files;
    total_size = c.total;
    paint_status();
    // The row ends at column 80; what lies beyond is clipped.
    std::string visible = std::string(c.text).substr(0, 66);
    EXPECT_EQ(vp->row_text(25).substr(14, visible.size()), visible) << vp->screen_dump();
  }
}

TEST_F(ScreenTest, StatusKeepsItsWidthWhileMovingInALongList) {
  status_file_count = 100001;
  top_line = 100000;
  paint_status();
  top_line = 0;
  paint_status();
  expect_row(25,
             padded("Overstrike    Line = 1         Files = 100001    Total Size = 0 Bytes", 80));
}

TEST_F(ScreenTest, StatusLeavesTheRestOfTheRow) {
  vp->move_cursor(75, 25);
  vp->write_text("XYZ");
  status_file_count = 1;
  paint_status();
  // The status text ends at column 65 here, so columns 75 to 77 must stay as they were.
  EXPECT_EQ(vp->row_text(25).substr(74, 3), "XYZ");
}

TEST_F(ScreenTest, CommandLineIsPaddedAndCutTo73InItsBuffer) {
  const std::string cases[] = {"dir", "", std::string(109, 'c')};
  for (const std::string& text : cases) {
    copy(command_line, text);
    paint_command_line();
    std::string expected = padded(text, 73);
    // The buffer itself is padded or cut, not just the picture of it; 109 characters come back as
    // 73.
    EXPECT_EQ(std::string(command_line), expected);
    EXPECT_EQ(vp->row_text(24), "====> " + expected + " ") << vp->screen_dump();
  }
}

TEST_F(ScreenTest, ModeIndicatorFollowsInsertMode) {
  insert_mode = 1;
  paint_mode();
  // The trailing blanks matter: without them "Insert" over "Overstrike" would leave "rike"
  // standing.
  EXPECT_EQ(vp->row_text(25).substr(0, 10), "Insert    ");
  insert_mode = 0;
  paint_mode();
  EXPECT_EQ(vp->row_text(25).substr(0, 10), "Overstrike");
  expect_color(25, 1, 10, LIGHTBLUE);
}

TEST_F(ScreenTest, WorkingIndicatorBlinksOnTheHeader) {
  fill_list(2);
  paint_screen();
  CURSORHOME();
  show_working();
  EXPECT_EQ(vp->row_text(1).substr(32, 15), " ** WORKING ** ");
  expect_color(1, 33, 47, WHITE + BLINK);
  EXPECT_EQ(vp->char_at(32, 1), ' ');
  EXPECT_EQ(vp->cursor_shape(), CURSOR_HIDDEN);
}

// Reserved lines never take the last file row, nor the column titles.
TEST_F(ScreenTest, ReservedLinesGiveWayOnAShortScreen) {
  const struct {
    int rows;
    const char* first;
    const char* second;
    std::vector<std::string> rows_2_to_command;  // from row 2 to the row above the command line
  } cases[] = {
      {5, "R1", "", {COLUMN_TITLES, entry_text(0)}},
      {5, "R1", "R2", {COLUMN_TITLES, entry_text(0)}},
      {5, "", "R2", {COLUMN_TITLES, entry_text(0)}},
      {6, "R1", "R2", {COLUMN_TITLES, entry_text(0), "R1"}},
      {6, "", "R2", {COLUMN_TITLES, entry_text(0), "R2"}},
      {7, "R1", "R2", {COLUMN_TITLES, entry_text(0), "R1", "R2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, '" + c.first + "' '" + c.second + "'");
    start(c.rows);
    fill_list(10);
    set_reserved(c.first, c.second);
    paint_screen();
    // Header, titles, one file row, command line and status need five rows. Row six makes room for
    // one reserved line, the first text if both are set, and row seven for the second.
    EXPECT_EQ(last_file_row, FIRST_FILE_ROW);
    EXPECT_EQ(last_listed_row, FIRST_FILE_ROW);
    for (size_t i = 0; i < c.rows_2_to_command.size(); ++i) {
      expect_row(static_cast<int>(i) + 2, c.rows_2_to_command[i]);
    }
    EXPECT_EQ(vp->row_text(command_row).substr(0, 5), "====>");
  }
}

TEST_F(ScreenTest, NewSizeRelaysTheScreen) {
  const struct {
    int from, to, reserved;
    int last_file_row;
  } cases[] = {{25, 50, 0, 48}, {50, 25, 0, 23}, {25, 50, 2, 46}, {25, 3, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    start(c.from);
    fill_list(100);
    if (c.reserved == 2) set_reserved("one", "two");
    paint_screen();
    use_screen(c.to);
    apply_new_size();
    // Below five rows the layout is still computed for five, so a height of 3 gives command row 4
    // and file row 3.
    int rows = c.to < 5 ? 5 : c.to;
    EXPECT_EQ(screen_rows, rows);
    EXPECT_EQ(command_row, rows - 1);
    EXPECT_EQ(last_file_row, c.last_file_row);
    EXPECT_EQ(vp->screen_clears, 1);
    if (c.to < 5) {
      EXPECT_EQ(vp->row_text(1), padded(TOO_SMALL_TEXT, 80));
    }
    if (c.to >= 5) {
      EXPECT_EQ(last_listed_row, c.last_file_row);
      EXPECT_EQ(vp->row_text(rows - 1).substr(0, 5), "====>") << vp->screen_dump();
      EXPECT_EQ(vp->row_text(rows).substr(0, 10), "Overstrike");
    }
    EXPECT_EQ(cursor_row, rows - 1);
    EXPECT_EQ(cursor_col, 7);
    EXPECT_EQ(vp->cursor_x(), 7);
    EXPECT_EQ(vp->cursor_y(), rows - 1);
    EXPECT_EQ(vp->cursor_shape(), CURSOR_NORMAL);
  }
}

// The way back from the command line must still lead to a row of the file
// area after the terminal shrank.
TEST_F(ScreenTest, NewSizeKeepsCursorFlipOnTheScreen) {
  const struct {
    int row;  // where the cursor stood on the 50-row screen
    int back_row;
    int back_col;
  } cases[] = {{40, 24, 7}, {49, 24, 7}, {5, 5, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    start(50);
    fill_list(100);
    paint_screen();
    cursor_col = 12;
    cursor_row = c.row;
    use_screen(25);
    apply_new_size();
    // Row 5 exists on both screens, so the flip returns to it and to column 12. Rows 40 and 49 are
    // gone at 25 rows, and the flip then ends at the start of the command line, row 24, column 7.
    CURSORFLIP();
    EXPECT_EQ(cursor_row, c.back_row);
    EXPECT_EQ(cursor_col, c.back_col);
  }
}

}  // namespace
