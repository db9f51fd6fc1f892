/*
 * Feeds argument text to the COLOR, switch and RESERVED commands and checks the globals they
 * change, the repaint flag and the error text. Tests call the set functions directly with the rest
 * of a line, and one goes through execute_command to show that typed lines arrive there too.
 * init_defaults runs before each fixture test, and the colour and reserved-line tables run it
 * again for each case. Output gathers in vp->plain and screen_dirty stays set, so the colour and
 * switch loops reset both before each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "commands/settings.h"
#include "core/globals.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"
#include "textutil/strings.h"

namespace {

class SettingsTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
  }

  // The rest of a line as the interpreter hands it over: from the blank
  // that ends the command word.
  static void color(const std::string& rest) {
    std::string buffer = rest;
    set_color(buffer.data());
  }
  static void reserved(int line, const std::string& rest) {
    std::string buffer = rest;
    set_reserved_line(line, buffer.data());
  }

  // Returns the first error in the captured output, or an empty string when there is none, so
  // vp->plain has to be cleared between two expected errors. The 8 skips the searched prefix with
  // its opening quote. The end is a quote followed by a newline, so a quote inside the message
  // does not cut it short.
  std::string error_shown() const {
    std::string::size_type start = vp->plain.find("Error: \"");
    if (start == std::string::npos) return "";
    start += 8;
    std::string::size_type end = vp->plain.find("\"\n", start);
    return vp->plain.substr(start, end - start);
  }
};

// The fixed order lets two snapshots be compared whole. A colour variable missing here could
// change without the colour test noticing.
std::vector<int> all_colors() {
  return {color_arrow,  color_cmdline,  color_cursormode, color_filearea,
          color_header, color_reserved, color_status,     color_working};
}

const std::string LONG_WORD(300, 'q');

struct ColorCase {
  const char* rest;
  int* variable;  // the colour that changes, nullptr when none may
  int value;
  std::string message;  // "" for success
};

TEST_F(SettingsTest, ColorSetsAreaOrAnswersWithItsMessage) {
  const std::string usage = "COLOR area color,   ie:  COLOR status white";
  // The first word picks the area and the second the colour; later words are ignored, and a
  // missing word gives the usage text. The area is checked first, so foo pink complains of FOO.
  // The working area adds 128 for blinking, so red, 4, is stored as 132. The escaped question
  // marks in one expected message keep them and the quote that follows from being read as a
  // trigraph.
  const ColorCase cases[] = {
      {" Status white", &color_status, 15, ""},
      {" working red", &color_working, 132, ""},
      {" WORKING black", &color_working, 128, ""},
      {" arrow lightmagenta and more words", &color_arrow, 13, ""},
      {" cmdline darkgray", &color_cmdline, 8, ""},
      {" cursormode brown", &color_cursormode, 6, ""},
      {" filearea lightcyan", &color_filearea, 11, ""},
      {" header blue", &color_header, 1, ""},
      {" reserved BLACK", &color_reserved, 0, ""},
      {"    status     yellow   ", &color_status, 14, ""},
      {" status 4", nullptr, 0, "'4' is not a valid color."},
      {" foo pink", nullptr, 0, "'FOO' is not a valid area."},
      {" status pink", nullptr, 0, "'PINK' is not a valid color."},
      {" status", nullptr, 0, usage},
      {"", nullptr, 0, usage},
      {"    ", nullptr, 0, usage},
      {" statuswhite", nullptr, 0, usage},
      {" status light gray", nullptr, 0, "'LIGHT' is not a valid color."},
      {" working blink", nullptr, 0, "'BLINK' is not a valid color."},
      {" status\x01\xff white", nullptr, 0, "'STATUS\?\?' is not a valid area."},
      {" status wh\x1b[2Jite", nullptr, 0, "'WH?[2JITE' is not a valid color."},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(std::string("COLOR") + c.rest);
    init_defaults();
    screen_dirty = 0;
    vp->plain.clear();
    std::vector<int> expected = all_colors();
    // The new value is stored only for the snapshot and then put back, so expected differs from
    // the defaults in at most one place. Comparing the whole list shows that no other colour
    // moved.
    if (c.variable != nullptr) {
      int saved = *c.variable;
      *c.variable = c.value;
      expected = all_colors();
      *c.variable = saved;
    }
    color(c.rest);
    EXPECT_EQ(all_colors(), expected);
    EXPECT_EQ(error_shown(), c.message);
    EXPECT_EQ(screen_dirty, 1);  // a repaint after success, the message screen after failure
  }
}

TEST_F(SettingsTest, ColorQuotesAnOverlongWordWhole) {
  color(" " + LONG_WORD + " white");
  EXPECT_EQ(error_shown(), "'" + std::string(300, 'Q') + "' is not a valid area.");
  vp->plain.clear();
  screen_dirty = 0;
  color(" status " + LONG_WORD);
  EXPECT_EQ(error_shown(), "'" + std::string(300, 'Q') + "' is not a valid color.");
  EXPECT_EQ(color_status, RED);
}

struct SwitchCase {
  const char* word;
  int* variable;
  const char* rest;
  int before;
  int after;
  bool error;
};

TEST_F(SettingsTest, SwitchTakesOnOrOffAndIgnoresTheRest) {
  // Only the first word counts, and it must be on or off as a whole, in any mix of case. A refused
  // word is tried from 0 and from 1 to show that the old value stays.
  const SwitchCase cases[] = {
      {"TRANSLATE", &translate_on, " on", 0, 1, false},
      {"TRANSLATE", &translate_on, " On", 0, 1, false},
      {"TRANSLATE", &translate_on, " OFF", 1, 0, false},
      {"TRANSLATE", &translate_on, " yes", 0, 0, true},
      {"TRANSLATE", &translate_on, " yes", 1, 1, true},
      {"TRANSLATE", &translate_on, "", 1, 1, true},
      {"TRANSLATE", &translate_on, "   ", 0, 0, true},
      {"GLOBAL", &global_on, " on off", 0, 1, false},
      {"GLOBAL", &global_on, " onoff", 0, 0, true},
      {"INT2E", &int2e_on, "    on   ", 0, 1, false},
      {"KEYBOARD101", &keyboard101_on, " oN", 0, 1, false},
      {"SLASHOPTION", &slashoption_on, " off", 1, 0, false},
      {"SLASHOPTION", &slashoption_on, " 0", 1, 1, true},
      {"SLASHOPTION", &slashoption_on, " o\xff", 1, 1, true},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(std::string(c.word) + c.rest);
    screen_dirty = 0;
    vp->plain.clear();
    *c.variable = c.before;
    std::string rest = c.rest;
    set_switch(c.word, c.variable, rest.data());
    EXPECT_EQ(*c.variable, c.after);
    if (c.error) {
      EXPECT_EQ(error_shown(), std::string("Correct syntax is: ") + c.word + " ON|OFF");
    } else {
      EXPECT_EQ(vp->plain, "");
      EXPECT_EQ(screen_dirty, 0);  // the switches are repainted where they are read
    }
  }
}

TEST_F(SettingsTest, SwitchRefusesAnOverlongWord) {
  std::string rest = " " + LONG_WORD;
  set_switch("GLOBAL", &global_on, rest.data());
  EXPECT_EQ(global_on, 0);
  EXPECT_EQ(error_shown(), "Correct syntax is: GLOBAL ON|OFF");
}

struct ReservedStep {
  int line;
  std::string rest;
};

struct ReservedCase {
  const char* name;
  std::vector<ReservedStep> steps;
  std::string first;
  std::string second;
  int count;
  int last_row;  // on 25 rows
};

TEST_F(SettingsTest, ReservedLinesKeepTextCountAndFileArea) {
  const std::string cut(79, 'r');
  // The one blank after the command word is dropped; further blanks belong to the text, so four
  // give three. Text is cut at 79 characters. The count is of lines that have text, not the
  // highest line number, and the file area ends at row 23 minus that count.
  const ReservedCase cases[] = {
      {"one line", {{1, " Hello"}}, "Hello", "", 1, 22},
      {"removed again", {{1, " Hello"}, {1, ""}}, "", "", 0, 23},
      {"a lone blank empties", {{1, " Hello"}, {1, " "}}, "", "", 0, 23},
      {"leading blanks kept", {{2, "    three blanks"}}, "", "   three blanks", 1, 22},
      {"only the second", {{2, " Two"}}, "", "Two", 1, 22},
      {"both", {{1, " One"}, {2, " Two"}}, "One", "Two", 2, 21},
      {"first of both removed", {{1, " One"}, {2, " Two"}, {1, ""}}, "", "Two", 1, 22},
      {"replaced", {{2, " Two"}, {2, " Again"}}, "", "Again", 1, 22},
      {"cut to a row", {{1, " " + std::string(300, 'r')}}, cut, "", 1, 22},
      {"exactly a row", {{1, " " + cut}}, cut, "", 1, 22},
  };
  for (const ReservedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the Again of the replaced case would still be in the second line when the next
    // case expects it empty.
    init_defaults();
    for (const ReservedStep& step : c.steps) {
      screen_dirty = 0;
      reserved(step.line, step.rest);
      EXPECT_EQ(screen_dirty, 1);
    }
    EXPECT_EQ(reserved_text[0], c.first);
    EXPECT_EQ(reserved_text[1], c.second);
    EXPECT_EQ(reserved_count, c.count);
    EXPECT_EQ(last_file_row, c.last_row);
    EXPECT_EQ(vp->plain, "");
  }
}

TEST_F(SettingsTest, ReservedLinesFollowTheScreenHeight) {
  use_screen(10);
  init_defaults();
  reserved(1, " a");
  reserved(2, " b");
  // Two rows lie below the reserved lines, so the area ends at 10 - 2 - 2 = 6.
  EXPECT_EQ(last_file_row, 6);
}

TEST_F(SettingsTest, OnlySecondReservedLineStandsAboveCommandLine) {
  reserved(2, " Just the second");
  paint_screen();
  EXPECT_EQ(vp->row_text(command_row - 1).substr(0, 16), "Just the second ");
  EXPECT_EQ(vp->color_at(1, command_row - 1), color_reserved);
  EXPECT_EQ(vp->row_text(command_row - 2).substr(0, 5), "     ");
}

TEST_F(SettingsTest, CommandLinesReachTheSettings) {
  // The lines build on one another: the last RESERVED1 has no text and takes Hello away again,
  // which leaves one reserved line and a file area ending at row 22.
  for (const char* line :
       {"color Status white", "COLOR working red", "translate On", "global on off",
        "RESERVED1 Hello", "RESERVED2    three blanks", "RESERVED1"}) {
    copy_text(command_line, line, COMMAND_LINE_SIZE);
    execute_command();
  }
  EXPECT_EQ(color_status, WHITE);
  EXPECT_EQ(color_working, RED + BLINK);
  EXPECT_EQ(translate_on, 1);
  EXPECT_EQ(global_on, 1);
  EXPECT_STREQ(reserved_text[0], "");
  EXPECT_STREQ(reserved_text[1], "   three blanks");
  EXPECT_EQ(reserved_count, 1);
  EXPECT_EQ(last_file_row, 22);
  EXPECT_EQ(vp->plain, "");

  copy_text(command_line, "translate yes", COMMAND_LINE_SIZE);
  execute_command();
  EXPECT_EQ(error_shown(), "Correct syntax is: TRANSLATE ON|OFF");
}

TEST(ColorTables, EndRowAndNames) {
  // The row after the last area is an end mark with an empty name and no variable. In color_names
  // the index is the colour's value, as WHITE at 15 shows.
  EXPECT_STREQ(color_areas[COLOR_AREA_ROWS].name, "");
  EXPECT_EQ(color_areas[COLOR_AREA_ROWS].variable, nullptr);
  EXPECT_STREQ(color_names[0], "BLACK");
  EXPECT_STREQ(color_names[15], "WHITE");
}

}  // namespace
