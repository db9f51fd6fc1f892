/*
 * Calls the scrolling keys, QUIT and REFRESH directly and reads the result back from the virtual
 * screen and the shared globals. SetUp gives each test a painted list of 100 numbered entries on
 * 25 rows, and the table test calls start again for each case to get its own height, list length
 * and reserved lines. A test can then change globals such as top_line before it calls a key
 * function and checks that rows, status line and cursor agree with the new values.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "dirlist/sorting.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "screen/scrolling.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

// The index is part of the text, so a row that shows ENTRY020 can only have come from entry 20.
std::string entry_text(int i) {
  char text[LINE_SIZE];
  snprintf(text, sizeof text, "          ENTRY%03d TXT", i);
  return padded(text, LINE_LENGTH);
}

const char NO_FILES_LINE[] = "          ** No files match search criteria **";

class ScrollingTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    start(25, 100, 0);
  }

  // A painted screen of this height with count entries and reserved lines.
  void start(int rows, int count, int reserved) {
    use_screen(rows);
    init_defaults();
    make_list(count);
    status_file_count = count;
    for (int i = 0; i < count; ++i) set_line(i, entry_text(i));
    // The empty-list cases expect this message on row 3, so it goes into slot 0 while the count
    // stays 0.
    if (count == 0) set_line(0, padded(NO_FILES_LINE, LINE_LENGTH));
    for (int r = 0; r < reserved; ++r) snprintf(reserved_text[r], RESERVED_SIZE, "reserved %d", r);
    // The layout has to follow this assignment, since reserved lines take rows from the file area:
    // on 25 rows it ends at row 23 with none and at row 21 with two.
    reserved_count = reserved;
    lay_out_screen();
    top_line = 0;
    paint_screen();
    CURSORHOME();
  }

  static void set_line(int index, const std::string& text) {
    memcpy(line_table[index], text.c_str(), text.size() + 1);
  }

  std::string status_line() const { return vp->row_text(vp->rows()).substr(14, 12); }

  // Row 3 on show entry first, up to the last file row or the list's end.
  void expect_area_from(int first) {
    int row = 3;
    for (int i = first; row <= last_file_row && i < file_count; ++i, ++row) {
      ASSERT_EQ(vp->row_text(row), padded(entry_text(i), 80)) << vp->screen_dump();
    }
    // Here row is one past the last entry drawn. From entry 99 of 100 only row 3 is filled, so row
    // is 4 and last_listed_row must be 3. The rows left over must be blank, or remains of a longer
    // page would pass.
    EXPECT_EQ(last_listed_row, row - 1);
    for (; row <= last_file_row; ++row) {
      ASSERT_EQ(vp->row_text(row), std::string(80, ' ')) << vp->screen_dump();
    }
  }

  void expect_home() {
    EXPECT_EQ(cursor_col, 7);
    EXPECT_EQ(cursor_row, command_row);
    EXPECT_EQ(vp->cursor_x(), 7);
    EXPECT_EQ(vp->cursor_y(), command_row);
    EXPECT_EQ(insert_mode, 0);
    EXPECT_EQ(vp->cursor_shape(), CURSOR_NORMAL);
  }
};

using KeyFunction = void (*)();

struct ScrollCase {
  const char* name;
  int rows;
  int reserved;
  int entries;
  int top;
  KeyFunction key;
  int new_top;
};

// A page step is one less than the number of file rows, so one entry stays in view: rows 3 to 23
// are 21 rows and give 20, and two reserved lines give 18. With a single file row the step is
// still 1. Downward keys stop at the last index, which is -1 for an empty list, and upward keys
// stop at 0.
const ScrollCase SCROLLS[] = {
    {"page down steps 20 at 25 rows", 25, 0, 100, 0, PAGEDOWN, 20},
    {"page up steps 20 at 25 rows", 25, 0, 100, 20, PAGEUP, 0},
    {"page down steps 18 with two reserved lines", 25, 2, 100, 0, PAGEDOWN, 18},
    {"page up steps 18 with two reserved lines", 25, 2, 100, 40, PAGEUP, 22},
    {"page down steps 45 at 50 rows", 50, 0, 100, 10, PAGEDOWN, 55},
    {"page up stops at the first entry", 25, 0, 100, 5, PAGEUP, 0},
    {"page down stops at the last entry", 25, 0, 100, 90, PAGEDOWN, 99},
    {"page down onto the last entry exactly", 25, 0, 100, 79, PAGEDOWN, 99},
    {"page down with one file row", 5, 0, 10, 0, PAGEDOWN, 1},
    {"page up with one file row", 5, 0, 10, 4, PAGEUP, 3},
    {"top", 25, 0, 100, 57, TOP, 0},
    {"bottom", 25, 0, 100, 3, BOTTOM, 99},
    {"one line down", 25, 0, 100, 10, ONELINEDOWN, 11},
    {"one line down on the last entry", 25, 0, 100, 99, ONELINEDOWN, 99},
    {"one line up", 25, 0, 100, 10, ONELINEUP, 9},
    {"one line up on the first entry", 25, 0, 100, 0, ONELINEUP, 0},
    {"page down on an empty list", 25, 0, 0, 0, PAGEDOWN, -1},
    {"bottom on an empty list", 25, 0, 0, 0, BOTTOM, -1},
    {"one line down on an empty list", 25, 0, 0, 0, ONELINEDOWN, -1},
    {"top on an empty list", 25, 0, 0, -1, TOP, 0},
    {"page up on an empty list", 25, 0, 0, -1, PAGEUP, 0},
    {"one line up on an empty list", 25, 0, 0, -1, ONELINEUP, 0},
};

TEST_F(ScrollingTest, ScrollKeysMoveTheWindowAndGoHome) {
  for (const ScrollCase& c : SCROLLS) {
    SCOPED_TRACE(c.name);
    start(c.rows, c.entries, c.reserved);
    // Set after start has painted from entry 0, so a key that leaves top_line alone, such as
    // ONELINEDOWN at 99, still has to draw the page.
    top_line = c.top;
    // The scroll starts from an edit on a file row.
    insert_mode = 1;
    cursor_col = 12;
    cursor_row = 3;
    int clears = vp->screen_clears;
    c.key();
    EXPECT_EQ(top_line, c.new_top);
    char line[32];
    snprintf(line, sizeof line, "Line = %-4d ", c.new_top + 1);
    EXPECT_EQ(status_line(), line) << vp->screen_dump();
    if (c.entries == 0) {
      EXPECT_EQ(vp->row_text(3), padded(NO_FILES_LINE, 80));
      EXPECT_EQ(last_listed_row, 2);
    } else {
      expect_area_from(c.new_top);
    }
    EXPECT_EQ(vp->screen_clears, clears);
    expect_home();
    // The position of the interrupted edit has to be saved before the cursor goes home, or it
    // would be lost.
    EXPECT_EQ(saved_col, 12);
    EXPECT_EQ(saved_row, 3);
  }
}

TEST_F(ScrollingTest, BottomLeavesTheLastEntryAloneOnRow3) {
  BOTTOM();
  EXPECT_EQ(vp->row_text(3), padded(entry_text(99), 80));
  for (int row = 4; row <= 23; ++row) EXPECT_EQ(vp->row_text(row), std::string(80, ' '));
  EXPECT_EQ(last_listed_row, 3);
  EXPECT_EQ(vp->row_text(25).substr(14, 27), "Line = 100     Files = 100 ");
}

TEST_F(ScrollingTest, PageDownAndBackShowsOverlappingPages) {
  PAGEDOWN();
  EXPECT_EQ(vp->row_text(3), padded(entry_text(20), 80));
  EXPECT_EQ(vp->row_text(23), padded(entry_text(40), 80));
  PAGEUP();
  EXPECT_EQ(top_line, 0);
  expect_area_from(0);
}

TEST_F(ScrollingTest, QuitOnlyAsksTheLoopToEnd) {
  long written = vp->chars_written;
  QUIT();
  EXPECT_EQ(quit_requested, 1);
  EXPECT_EQ(vp->chars_written, written);
}

TEST_F(ScrollingTest, RefreshReadsTheDirectoryAgainInItsOrder) {
  TempDir dir;
  dir.make_file("ALPHA.TXT", 10);
  dir.make_file("BETA.TXT", 20);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  snprintf(current_dir, PATH_SIZE, "%s/", dir.path().c_str());
  snprintf(file_pattern, PATTERN_SIZE, "*.*");
  // What was listed before, sorted and scrolled, with text typed into it.
  sort_compare = compare_by_name;
  top_line = 60;
  memcpy(line_table[0], "typed", 5);

  int clears = vp->screen_clears;
  REFRESH();

  EXPECT_EQ(sort_compare, nullptr);
  EXPECT_EQ(top_line, 0);
  EXPECT_EQ(status_file_count, file_count);
  EXPECT_EQ(vp->screen_clears, clears + 1);
  // The names are looked for anywhere in the listed rows, because the list is unsorted after the
  // reread and its order is the directory's.
  std::string area;
  for (int row = 3; row <= last_listed_row; ++row) area += vp->row_text(row) + "\n";
  EXPECT_NE(area.find("ALPHA"), std::string::npos) << vp->screen_dump();
  EXPECT_NE(area.find("BETA"), std::string::npos) << vp->screen_dump();
  EXPECT_EQ(area.find("typed"), std::string::npos) << vp->screen_dump();
  EXPECT_EQ(vp->row_text(25).substr(14, 12), "Line = 1    ");
  EXPECT_EQ(vp->row_text(1).find("WORKING"), std::string::npos);
  expect_home();
}

}  // namespace
