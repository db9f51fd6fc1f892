/*
 * Checks the commands that move the top of the list, search it and change directory, by running
 * them and reading the globals they leave behind. The move and search tests set top_line and clear
 * area_dirty and list_moved first, since a value left from an earlier case could pass for a
 * result. Two derived fixtures add a fixed six-line list for searching and a small directory tree
 * for CD.
 */
#include "commands/navigation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

// Pads or cuts the text to LINE_LENGTH as a full display line; the table row needs one more byte
// for the terminator.
void set_line(int index, const std::string& text) {
  std::string line = text;
  line.resize(LINE_LENGTH, ' ');
  std::strcpy(line_table[index], line.c_str());
}

}  // namespace

class NavigationTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
  }
};

TEST_F(NavigationTest, GotoLineClampsIntoTheList) {
  struct {
    int count;
    const char* word;
    int top;
  } cases[] = {
      {40, ":1", 0},      {40, ":0", 0},  {40, ":", 0},   {40, ":5", 4},  {40, ":40", 39},
      {40, ":41", 39},    {40, ":-3", 0}, {40, ":+7", 6}, {40, ":3x", 2}, {40, ":65541", 39},
      {40, ":-32768", 0}, {0, ":3", -1},  {0, ":0", 0},
  };
  // Line numbers count from 1 and top_line from 0, so :5 gives 4. 65541 must reach the last entry:
  // kept in 16 bits it would become 5 and give 4. In an empty list the last index is -1, which :3
  // yields, while :0 still gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    make_list(c.count);
    top_line = 10;
    area_dirty = list_moved = 0;
    goto_line(c.word);
    EXPECT_EQ(top_line, c.top);
    EXPECT_EQ(area_dirty, 1);
    EXPECT_EQ(list_moved, 1);
  }
}

TEST_F(NavigationTest, ScrollByClampsIntoTheList) {
  struct {
    int count;
    int top;
    long long amount;
    int result;
  } cases[] = {
      {40, 10, 5, 15},
      {40, 10, -20, 0},
      {40, 10, 1000, 39},
      {40, 39, 1, 39},
      {100000, 99990, 40000, 99999},
      {100000, 70000, -70001, 0},
      {0, 0, 5, -1},
      {0, 0, -5, 0},
  };
  // Both flags are expected even when nothing moves, as from 39 by 1 in a list of 40. The amounts
  // 40000 and -70001 do not fit in 16 bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    make_list(c.count);
    top_line = c.top;
    area_dirty = list_moved = 0;
    scroll_by(c.amount);
    EXPECT_EQ(top_line, c.result);
    EXPECT_EQ(area_dirty, 1);
    EXPECT_EQ(list_moved, 1);
  }
}

TEST_F(NavigationTest, CommandWordAloneIsRead) {
  make_list(40);
  top_line = 10;
  std::strcpy(command_line, ": 7");
  // Only the word ":" counts here, so the 7 after the blank is ignored and the list goes to its
  // top.
  execute_command();
  EXPECT_EQ(top_line, 0);
  std::strcpy(command_line, ":5");
  execute_command();
  EXPECT_EQ(top_line, 4);
}

class LocateTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    make_list(6);
    set_line(0, "          notes     txt       12  1-Jan-1990    0:00.00");
    set_line(1, "          main      c         40  1-Jan-1990    0:00.00");
    set_line(2, "          README    TXT      123  1-Jan-1990    0:00.00");
    set_line(3, "          SUBDIR        <DIR>     1-Jan-1990    0:00.00");
    set_line(4, "echo     xtxt      h          7  1-Jan-1990    0:00.00");
    set_line(5, "          zz        c         99  2-Feb-1991    0:00.00");
  }

  // Runs "/text" as the interpreter does: in the command line itself.
  void locate(const char* text) {
    std::strcpy(command_line, text);
    area_dirty = list_moved = 0;
    locate_target(command_line);
  }
};

TEST_F(LocateTest, StepsFromMatchToMatch) {
  locate("/txt");
  EXPECT_STREQ(command_line, "*TXT*");
  EXPECT_EQ(top_line, 0);  // entry 0 itself counts while at the top
  locate("/txt");
  EXPECT_EQ(top_line, 0);

  // Away from the top the search begins below the current entry: 1 leads to 2, then 2 to 4. It
  // does not wrap, so the next try fails at 4 although entry 0 matches.
  top_line = 1;
  const int expected[] = {2, 4};
  for (int next : expected) {
    locate("/Txt");
    EXPECT_EQ(top_line, next);
    EXPECT_EQ(list_moved, 1);
  }
  locate("/txt");
  EXPECT_EQ(top_line, 4);
  EXPECT_EQ(area_dirty, 0);
  EXPECT_EQ(list_moved, 0);
  EXPECT_NE(vp->plain.find("Error: \"Target not found\""), std::string::npos);
}

TEST_F(LocateTest, MatchesAnyColumn) {
  struct {
    int from;
    const char* text;
    int found;
  } cases[] = {
      {2, "/", 3},  // every line matches: one entry down
      {0, "/", 0},          {0, "/<DIR>", 3}, {0, "/2-feb", 5},  // the date column
      {1, "/echo", 4},                                           // the Cmd field
      {0, "/40  1-jan", 1},                                      // blanks belong to the text
      {0, "/r?adme", 2},                                         // wildcards work
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    top_line = c.from;
    locate(c.text);
    EXPECT_EQ(top_line, c.found);
  }
}

TEST_F(LocateTest, LongestLineStaysInItsBuffer) {
  // The slash and the q's fill the buffer up to its terminator. Turning the slash into a star and
  // adding a closing star would need one byte too many, so a q has to give way to the star.
  std::string text = "/" + std::string(COMMAND_LINE_SIZE - 2, 'q');
  locate(text.c_str());
  EXPECT_LT(std::strlen(command_line), static_cast<size_t>(COMMAND_LINE_SIZE));
  EXPECT_EQ(command_line[std::strlen(command_line) - 1], '*');
  EXPECT_EQ(top_line, 0);
}

class ChangeDirectoryTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    dir.make_dir("My Documents");
    dir.make_dir("sub");
    dir.make_file("sub/a.txt");
    dir.make_file("sub/b.c");
    top = std::filesystem::canonical(dir.path()).string() + "/";
  }

  void cd_from_top(const std::string& rest) {
    std::string spec = top + "*";
    set_file_spec(spec.data());
    scan_directory();
    rebuild_lines();
    paint_screen();
    top_line = 1;
    list_moved = 0;
    std::strcpy(command_line, ("CD " + rest).c_str());
    // Skips only the letters CD, so the argument still begins with the blank that follows them.
    change_directory(command_line + 2);
  }

  TempDir dir;
  std::string top;
};

TEST_F(ChangeDirectoryTest, JoinsWordsAndKeepsQuotedBlanks) {
  struct {
    const char* rest;
    std::string now_in;
    const char* pattern;
  } cases[] = {
      {" \"My Documents\"", "My Documents/", "*"},
      {" My\" \"Documents", "My Documents/", "*"},
      {" s u b / *.txt", "sub/", "*.TXT"},
      {" sub\\ ", "sub/", "*"},
      {"", "", "*"},
  };
  // Unquoted blanks vanish even inside a name, so "s u b / *.txt" becomes sub/ with the pattern
  // *.TXT. Quotes around just the blank are enough to keep it, and a backslash ends a directory
  // like a slash.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    cd_from_top(c.rest);
    EXPECT_EQ(current_dir, top + c.now_in);
    EXPECT_STREQ(file_pattern, c.pattern);
    EXPECT_EQ(top_line, 0);
    EXPECT_EQ(list_moved, 1);
  }
}

TEST_F(ChangeDirectoryTest, MissingDirectoryRingsAndRelists) {
  cd_from_top("sub");
  int bells = vp->bells;
  std::strcpy(command_line, "CD nowhere/");
  top_line = 1;
  change_directory(command_line + 2);
  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_EQ(current_dir, top + "sub/");
  EXPECT_EQ(file_count, 3);  // "..", a.txt, b.c
  EXPECT_EQ(top_line, 0);
  EXPECT_EQ(list_moved, 1);
}
