// The cases of tests/data/screen_cases.txt, each on the virtual screen and
// on the real program on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "support/screen_case.h"
#include "support/vterm_cells.h"
#include "support/zenlo_fixture.h"

namespace {

class ScreenCaseTest : public ZenloTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenCaseTest, OnTheVirtualScreen) {
  const ScreenCase& c = GetParam();
  if (c.only == "pty") GTEST_SKIP() << c.why;
  run_case(c);
}

TEST_P(ScreenCaseTest, OnThePseudoTerminal) {
  const ScreenCase& c = GetParam();
  if (c.only == "virtual") GTEST_SKIP() << c.why;
  run_case_on_pty(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenCaseTest, ::testing::ValuesIn(screen_cases()),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                           std::string name;
                           bool up = true;
                           for (char ch : param.param.label) {
                             if (std::isalnum(static_cast<unsigned char>(ch))) {
                               name += up ? static_cast<char>(std::toupper(ch)) : ch;
                               up = false;
                             } else {
                               up = true;
                             }
                           }
                           return name;
                         });

TEST(ScreenCases, TheCaseFileReadsWhole) {
  EXPECT_TRUE(screen_case_errors().empty()) << ::testing::PrintToString(screen_case_errors());
  EXPECT_FALSE(screen_cases().empty());
}

// What the end-to-end tests look for on the screen instead of in the raw
// output: lines as a terminal puts them, on a 6x10 terminal.
TEST(ScreenText, LinesStandAsATerminalPutsThem) {
  VtermScreen screen(6, 10);
  screen.feed("one\r\nlonger than a row\r\n  two three");
  struct Case {
    const char* text;
    bool shown;
  };
  const Case cases[] = {
      {"one", true},
      {"one\r\n", true},
      {"one\r\nlonger than a row\r\n  two", true},  // a line goes on in the next row
      {"than a row\r\n  two three", true},
      {"ne\r\nlonger", true},
      {"on\r\n", false},           // more follows on its row
      {"longer than\r\n", false},  // the row is full, the line goes on
      {"one\r\n  two", false},     // not the next row
      {"two three\r\n", true},
      {"three\r\nx", false},
      {"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shows_text(screen, c.text), c.shown) << ::testing::PrintToString(c.text) << "\n"
                                                   << screen.screen_dump();
}

}  // namespace
