// Terminals of every size: wider than the layout, narrower, and too short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "key_loop.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

const std::string LONG_NAME = std::string(52, 'n') + "_end.txt";  // 60 characters

class TerminalSizeTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    dir.make_file(LONG_NAME, 7);
    dir.make_file("short.c", 3);
  }

  // Zenlo started in dir on a terminal of this size, the keys of input
  // queued; returns when the keys are used up or it quits.
  // With shrink_to, the terminal is that many rows high before the first key.
  void run(int rows, int cols, const std::string& input = "", int shrink_to = 0) {
    use_screen(rows, cols);
    if (shrink_to > 0) vp->queue_resize(shrink_to);
    run_zenlo_on_keys(dir.path(), input);
  }

  int row_with(const std::string& text) const {
    for (int row = 1; row <= vp->rows(); ++row)
      if (vp->row_text(row).find(text) != std::string::npos) return row;
    return -1;
  }

  TempDir dir;
};

TEST_F(TerminalSizeTest, AWideTerminalShowsTheLongNameAndThePathWhole) {
  run(30, 132);
  const int row = row_with("_end");
  ASSERT_GE(row, 3) << vp->screen_dump();
  EXPECT_EQ(vp->row_text(row).substr(59), padded(LONG_NAME, 132 - 59)) << vp->screen_dump();
  // The title at the right end; the path has the columns before it.
  EXPECT_EQ(vp->row_text(1).substr(110), TITLE_TEXT);
  EXPECT_EQ(vp->row_text(1).substr(0, 110),
            padded("Path = " + std::string(current_dir) + "*", 110));

  // The rows beyond the layout are cleared when the list moves.
  vp->type_bytes(":2" + key_bytes("ENTER"));  // every entry one row up
  try {
    key_loop();
  } catch (const NoMoreInput&) {
  }
  for (int r = 3; r <= 5; ++r) {
    const std::string text = vp->row_text(r);
    if (text.find("_end") == std::string::npos) {
      EXPECT_EQ(text.substr(79), std::string(53, ' '));
    }
  }
}

// An edit that moves the line's text leaves no stale long name beyond the
// layout; taking the edit back shows the long name whole again.
TEST_F(TerminalSizeTest, EditingALongNameLineOnAWideTerminalLeavesNoStaleTail) {
  run(30, 132,
      "sname" + key_bytes("ENTER") + key_bytes("DOWN") + key_bytes("DOWN") + key_bytes("INSERT") +
          "ls");
  ASSERT_EQ(row_with("nnnnnnnnntxt"), 4) << vp->screen_dump();
  ASSERT_EQ(std::string(line_table[1]).substr(0, 12), "      ls    ");
  EXPECT_EQ(vp->row_text(4).substr(0, 80), std::string(line_table[1]).substr(0, 80))
      << vp->screen_dump();
  EXPECT_EQ(vp->row_text(4).substr(80), std::string(52, ' ')) << vp->screen_dump();

  RESETLINE();
  EXPECT_EQ(vp->row_text(4).substr(59), padded(LONG_NAME, 132 - 59)) << vp->screen_dump();
}

// A deletion moves the line's text, its copy of the long name with it: the
// name is then not drawn again beyond the layout at its old column, over
// the moved text.
TEST_F(TerminalSizeTest, DeletingOnALongNameLineOnAWideTerminalLeavesNoStaleName) {
  run(30, 132,
      "sname" + key_bytes("ENTER") + key_bytes("DOWN") + key_bytes("DOWN") + key_bytes("HOME") +
          key_bytes("DEL"));
  ASSERT_EQ(row_with("nnnnnnnnntxt"), 4) << vp->screen_dump();
  ASSERT_EQ(std::string(line_table[1]).substr(0, 12), "         nnn");
  EXPECT_EQ(vp->row_text(4).substr(0, 79), std::string(line_table[1]).substr(0, 79))
      << vp->screen_dump();
  EXPECT_EQ(vp->row_text(4).substr(79), std::string(53, ' ')) << vp->screen_dump();
}

// A narrow terminal: a case of tests/data/screen_cases.txt.

// Below five rows one line says so, and only the quit key does anything,
// until the terminal grows again.
TEST_F(TerminalSizeTest, ATooShortTerminalShowsOneLineAndTakesOnlyTheQuitKey) {
  run(25, 80, "x" + key_bytes("F4") + key_bytes("ENTER") + key_bytes("C_PGDN"), 4);
  EXPECT_EQ(vp->row_text(1), padded(TOO_SMALL_TEXT, 80)) << vp->screen_dump();
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(vp->row_text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(std::string(command_line).find('x'), std::string::npos);
  EXPECT_EQ(sort_compare, nullptr);
  EXPECT_EQ(top_line, 0);

  vp->queue_resize(25);
  vp->type_bytes("y");
  try {
    key_loop();
  } catch (const NoMoreInput&) {
  }
  EXPECT_EQ(vp->row_text(24).substr(0, 7), "====> y") << vp->screen_dump();

  vp->queue_resize(3);
  vp->type_bytes(key_bytes("F3"));
  key_loop();
  EXPECT_EQ(quit_requested, 1);
}

}  // namespace
