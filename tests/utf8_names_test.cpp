// Names shown by the cells they take, in a UTF-8 locale; byte for byte
// outside one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/utf8_names.h"
#include "support/zenlo_fixture.h"
#include "textutil/display_text.h"
#include "textutil/matching.h"

namespace {

using utf8_fixture::chars;
using utf8_fixture::name_cases;
using utf8_fixture::NameCase;

class Utf8NamesTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    for (const NameCase& c : name_cases()) dir.make_file(c.name, 1);
    saved_locale_ = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    set_display_utf8(true);
  }
  void TearDown() override {
    set_display_utf8(false);
    setlocale(LC_CTYPE, saved_locale_.c_str());
    ZenloTest::TearDown();
  }

  void show(const std::string& spec = "/*") {
    init_defaults();
    std::string text = dir.path() + spec;
    set_file_spec(text.data());
    scan_directory();
    rebuild_lines();
    paint_screen();
  }

  int row_of(const std::string& name) const {
    for (int i = 0; i < file_count; ++i)
      if (name == file_table[i].name) return FIRST_FILE_ROW + i;
    return -1;
  }

  std::vector<std::string> cells(int row, int from, int to) const {
    std::vector<std::string> out;
    for (int col = from; col <= to; ++col) out.push_back(vp->cell_text(col, row));
    return out;
  }

  TempDir dir;
  std::string saved_locale_;
};

TEST_F(Utf8NamesTest, NamesLineUpCellForCell) {
  show();
  for (const NameCase& c : name_cases()) {
    SCOPED_TRACE(c.name);
    const int row = row_of(c.name);
    ASSERT_GE(row, FIRST_FILE_ROW);
    EXPECT_EQ(cells(row, 11, 23), c.cells) << vp->screen_dump();
    // The size's last digit stays in column 31, whatever the name.
    EXPECT_EQ(vp->cell_text(31, row), "1");
    if (!c.long_cells.empty()) {
      EXPECT_EQ(cells(row, 60, 59 + static_cast<int>(c.long_cells.size())), c.long_cells);
    } else {
      EXPECT_EQ(cells(row, 60, 79), chars(std::string(20, ' ')));
    }
  }
}

TEST_F(Utf8NamesTest, OutsideUtf8EveryByteIsOneCell) {
  set_display_utf8(false);
  show();
  const int row = row_of("caf\xC3\xA9.txt");
  ASSERT_GE(row, FIRST_FILE_ROW);
  EXPECT_EQ(vp->row_text(row).substr(10, 13), "caf??    txt ");
}

TEST_F(Utf8NamesTest, TheHeaderPathIsMeasuredInCells) {
  const std::string wide_dir = "\xE6\x97\xA5\xE6\x9C\xAC";  // two wide characters
  dir.make_dir(wide_dir);
  show("/" + wide_dir + "/*");
  // "Path = " and the path, then blanks to column 58: the title stays put.
  const std::string shown = "Path = " + std::string(current_dir) + "*";
  const int cells_used = text_cells(shown.c_str());
  EXPECT_EQ(vp->cell_text(59, 1), " ");
  EXPECT_EQ(vp->cell_text(60, 1), "Z");
  EXPECT_EQ(vp->cell_text(cells_used - 5, 1), "\xE6\x97\xA5");
  EXPECT_EQ(vp->cell_text(cells_used - 4, 1), "");
}

// '?' in a pattern stands for one character, whatever its bytes.
TEST_F(Utf8NamesTest, AQuestionMarkMatchesOneCharacter) {
  struct Case {
    const char* pattern;
    const char* name;
    bool utf8;
    int matches;
  } cases[] = {
      {"CAF?.TXT", "CAF\xC3\xA9.TXT", true, 1},  {"CAF??.TXT", "CAF\xC3\xA9.TXT", true, 0},
      {"CAF?.TXT", "CAF\xC3\xA9.TXT", false, 0}, {"CAF??.TXT", "CAF\xC3\xA9.TXT", false, 1},
      {"*?.MD", "\xE6\x97\xA5.MD", true, 1},     {"???.MD", "\xE6\x97\xA5.MD", true, 0},
      {"?", "\xF0\x9F\x98\x80.", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.utf8 ? " utf-8" : " bytes"));
    set_display_utf8(c.utf8);
    std::string pattern = c.pattern;
    EXPECT_EQ(match_file_name(c.name, pattern.data()), c.matches);
  }
}

}  // namespace

namespace {

// Editing counts cells: a character typed as several bytes is one
// character, a wide one takes two columns, and edits take it whole.
TEST_F(Utf8NamesTest, EditingCountsCellsAndTakesCharactersWhole) {
  show();
  auto type = [](const std::string& bytes) {
    for (unsigned char b : bytes) type_char(b);
  };
  const std::string e_acute = "\xC3\xA9";
  const std::string sun = "\xE6\x97\xA5";  // wide

  // The command line: é takes one column, 日 two.
  CURSORHOME();
  type(e_acute + sun + "x");
  EXPECT_EQ(cursor_col, 7 + 4);
  EXPECT_EQ(std::string(command_line).substr(0, 6), e_acute + sun + "x");
  EXPECT_EQ(vp->cell_text(7, command_row), e_acute);
  EXPECT_EQ(vp->cell_text(8, command_row), sun);
  EXPECT_EQ(vp->cell_text(9, command_row), "");
  EXPECT_EQ(vp->cell_text(10, command_row), "x");

  // Painted, the command line is padded to its 73 cells.
  paint_command_line();
  EXPECT_EQ(vp->cell_text(11, command_row), " ");
  EXPECT_EQ(vp->cell_text(79, command_row), " ");
  EXPECT_EQ(text_cells(command_line), 73);

  // BACKSPACE in insert mode takes the x, then the whole wide character.
  CURSORTOGGLE();
  BACKSPACE();
  BACKSPACE();
  EXPECT_EQ(cursor_col, 8);
  EXPECT_EQ(std::string(command_line).substr(0, 3), e_acute + " ");
  END();
  EXPECT_EQ(cursor_col, 8);

  // A file row: typing over the first half of a wide character leaves a
  // blank in its second half, so the columns after it stay.
  CURSORTOGGLE();  // overstrike
  const int row = row_of("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.md");
  cursor_row = row;
  cursor_col = 11;
  type("x");
  EXPECT_EQ(vp->cell_text(11, row), "x");
  EXPECT_EQ(vp->cell_text(12, row), " ");
  EXPECT_EQ(vp->cell_text(13, row), "\xE6\x9C\xAC");
  EXPECT_EQ(vp->cell_text(20, row), "m");
  EXPECT_EQ(cursor_col, 12);

  // Typed in the Cmd field: every byte of it counts as typed.
  cursor_col = 1;
  type(e_acute);
  const int index = row - FIRST_FILE_ROW;
  EXPECT_TRUE(line_typed[index][0]);
  EXPECT_TRUE(line_typed[index][1]);
  EXPECT_FALSE(line_typed[index][2]);
  EXPECT_EQ(cursor_col, 2);

  // Insert on a full display line keeps it within 80 cells.
  CURSORTOGGLE();
  for (int k = 0; k < 5; ++k) type(sun);
  EXPECT_LE(text_cells(line_table[index]), 80);
  EXPECT_EQ(cursor_col, 12);
  // DELETE takes the wide character under the cursor whole.
  cursor_col = 2;
  DELETE();
  EXPECT_EQ(std::string(line_table[index]).substr(0, 5), e_acute + sun);
}

// A command typed in characters of several bytes runs whole, however many
// bytes it takes: on the command line and repeated by "=", and as a prefix
// command and recalled by "?".
TEST_F(Utf8NamesTest, CommandsOfManyBytesRunWhole) {
  show();
  vp->run_host_commands = false;
  auto type = [](const std::string& bytes) {
    for (unsigned char b : bytes) type_char(b);
  };
  auto enter = [&] {
    vp->type_bytes("x");  // the key that ends the pause
    EXECUTE();
  };
  std::string euros;
  for (int i = 0; i < 40; ++i) euros += "\xE2\x82\xAC";
  const std::string command = "echo " + euros + " end";  // 50 cells, 130 bytes

  CURSORHOME();
  type(command);
  enter();
  CURSORHOME();
  type("=");
  enter();
  EXPECT_EQ(ran(), (std::vector<std::string>{command, command}));

  const int row = FIRST_FILE_ROW + 1;
  const int index = row - FIRST_FILE_ROW;
  const std::string meant = command + " " + current_dir + file_table[index].name;
  vp->forget_commands();
  cursor_row = row;
  cursor_col = 1;
  type(command);
  enter();
  EXPECT_STREQ(last_prefix, command.c_str());
  cursor_row = row;
  cursor_col = 1;
  type("?");
  enter();
  EXPECT_EQ(std::string(line_table[index]).substr(0, command.size()), command);
  enter();
  EXPECT_EQ(ran(), (std::vector<std::string>{meant, meant}));
}

}  // namespace
