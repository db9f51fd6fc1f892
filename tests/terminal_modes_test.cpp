#include "platform/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/screen_update.h"

// term.h's capability macros are not used below; only setupterm.
#include <term.h>

namespace {

// What xterm-256color's terminfo gives for these (infocmp).
const std::string SGR0 = "\x1b(B\x1b[m";
const std::string BOTTOM_OF_25 = "\x1b[25;1H";
const std::string ERASE_ROW = "\x1b[K";
const std::string CURSOR_SHOWN = "\x1b[?12l\x1b[?25h";  // cnorm
const std::string SHAPE_RESET = "\x1b[2 q";             // Se

class HandBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int null_fd = open("/dev/null", O_WRONLY);
    int status = 0;
    ASSERT_EQ(setupterm("xterm-256color", null_fd, &status), 0);
    ::close(null_fd);
  }
  void TearDown() override { del_curterm(cur_term); }

  static std::string sent(const HandBack& back) {
    TerminalOutput out;
    add_hand_back(out, back);
    return out.bytes();
  }
};

}  // namespace

TEST_F(HandBackTest, ForGoodTheBottomRowIsClearedAndTheCursorShownBeforeItsShape) {
  // A shape's reset alone may leave a hidden cursor hidden.
  EXPECT_EQ(
      sent({25, true, false, terminal_string("Se")}),
      SGR0 + BOTTOM_OF_25 + ERASE_ROW + CURSOR_SHOWN + SHAPE_RESET + ALT_AS_ESC_OFF + PASTE_OFF);
  EXPECT_EQ(sent({0, true, false, terminal_string("Se")}),
            SGR0 + CURSOR_SHOWN + SHAPE_RESET + ALT_AS_ESC_OFF + PASTE_OFF);
}

TEST_F(HandBackTest, ThePlainScreenKeepsTheBottomRowAndAltAsEsc) {
  // Plain output starts over the status line, and keys keep their Alt.
  EXPECT_EQ(sent({25, false, true, terminal_string("Se")}),
            SGR0 + BOTTOM_OF_25 + SHAPE_RESET + PASTE_OFF);
  EXPECT_EQ(sent({25, false, false, nullptr}), SGR0 + BOTTOM_OF_25 + CURSOR_SHOWN + PASTE_OFF);
}
