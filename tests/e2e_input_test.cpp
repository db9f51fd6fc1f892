// The real program on a pseudo-terminal, fed what terminals send besides
// keys: replies, overlong sequences, pastes whose end is late or lost.
#include <string>

#include "support/pty_terminal.h"
#include "support/zenlo_fixture.h"

namespace {

PtyOptions in_dir(const TempDir& dir) {
  PtyOptions options;
  options.dir = dir.path();
  // No profile beside the program: the binary is looked up under this name.
  options.argv0 = "/nonexistent-zenlo-dir/zenlo";
  return options;
}

::testing::AssertionResult command_line_is(PtyTerminal& term, const std::string& text) {
  return term.wait_for([&] { return term.row_text(24) == padded("====> " + text, 80); },
                       "the command line '" + text + "'");
}

}  // namespace

TEST(EndToEndInput, TerminalRepliesAndOverlongSequencesTypeNothing) {
  TempDir dir;
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  term.send("\x1b]11;rgb:ffff/ffff/ffff\x07");
  term.send("\x1bP>|xterm(370)\x1b\\");
  term.send("\x1b[" + std::string(100000, ';') + "A");
  term.send("ok");
  ASSERT_TRUE(command_line_is(term, "ok"));
}

TEST(EndToEndInput, PasteEndsAtALateMarkerOrAfterASecondOfSilence) {
  TempDir dir;
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  // The end marker's ESC alone, the rest well after the ESC wait.
  term.send("\x1b[200~pa\x1b");
  term.settle(120);
  term.send("[201~st");
  ASSERT_TRUE(command_line_is(term, "past"));

  // A paste that never ends: after a second without bytes, keys are keys.
  term.send("\x1b[200~ed");
  ASSERT_TRUE(command_line_is(term, "pasted"));
  term.settle(1500);
  term.send_key("F3");
  EXPECT_EQ(term.wait_exit(), 0) << term.screen_dump();
}
