// Reading keys through the platform, the key bindings and the key loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/key_functions.h"
#include "core/globals.h"
#include "key_loop.h"
#include "keyboard/key_bindings.h"
#include "keyboard/key_names.h"
#include "keyboard/read_key.h"
#include "screen/painting.h"
#include "support/zenlo_fixture.h"

namespace {

// Holds the key codes the recording functions below were called with, in order. It lives outside
// the fixture and so outlasts each test, which is why SetUp empties it before the next one
// compares it.
std::vector<KeyCode> calls;

// A key function for the tests: notes the key that called it.
void record_key() { calls.push_back(current_key); }

// Setting quit_requested makes key_loop return once this key has been handled, so a test can end
// the loop with a key other than F3.
void record_and_quit() {
  calls.push_back(current_key);
  quit_requested = 1;
}

class KeyLoopTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    calls.clear();
    init_screen();
    // Blanks give every test a known command line: whatever the keys did not type still compares
    // as spaces.
    std::memset(command_line, ' ', COMMAND_CLEAR_WIDTH);
    command_line[COMMAND_CLEAR_WIDTH] = '\0';
    // Puts the default bindings back, because tests here overwrite entries of the global
    // key_bindings table.
    init_key_bindings();
  }

  // Copies exactly length characters without looking for a terminator, so length must stay within
  // the buffer. Asking for one more than was typed also proves that nothing followed the text.
  std::string command_text(size_t length) const { return std::string(command_line, length); }
};

}  // namespace

TEST_F(KeyLoopTest, CtrlCIsTheBreakRequestWhileKeyboard101IsOff) {
  keyboard101_on = 0;
  cursor_row = 3;
  cursor_col = 20;
  // The literal is split because a hex escape takes in every hex digit after it: "\x03a" would be
  // the single byte 0x3a, not Ctrl+C and then an a.
  vp->type_bytes(
      "\x03"
      "a");
  int clears = vp->screen_clears;
  // One call deals with both bytes: Ctrl+C is handled as a break and not returned, and the wait
  // goes on until the a arrives.
  EXPECT_EQ(read_key(), 'a');
  EXPECT_GT(vp->screen_clears, clears) << "the break repaints the screen";
  EXPECT_EQ(cursor_row, command_row);
  EXPECT_EQ(cursor_col, 7);
}

TEST_F(KeyLoopTest, CtrlCIsAKeyWhileKeyboard101IsOn) {
  keyboard101_on = 1;
  vp->type_bytes("\x03");
  int clears = vp->screen_clears;
  EXPECT_EQ(read_key(), 3);
  EXPECT_EQ(vp->screen_clears, clears);
}

TEST_F(KeyLoopTest, BreakAndResizeAreHandledWhileWaiting) {
  vp->type_bytes("a");
  vp->queue_break();
  vp->type_bytes("b");
  vp->queue_resize(30);
  vp->type_bytes("c\x1b");
  vp->queue_break();
  vp->type_bytes("x");

  int clears = vp->screen_clears;
  EXPECT_EQ(read_key(), 'a');
  // The break is queued behind the a, so the first read returns without touching it; the read that
  // yields b handles it on the way.
  EXPECT_EQ(vp->screen_clears, clears);
  EXPECT_EQ(read_key(), 'b');
  EXPECT_GT(vp->screen_clears, clears);
  EXPECT_EQ(read_key(), 'c');
  EXPECT_EQ(screen_rows, 30);
  // Rows count from zero, so the command line on the last of 30 rows is row 29.
  EXPECT_EQ(command_row, 29);
  // A break between ESC and its key keeps the ESC: still Alt+X.
  EXPECT_EQ(read_key(), 301);
}

TEST_F(KeyLoopTest, ResizeOnThePlainScreenWaitsForTheKey) {
  // A command's output stays on the screen until its pause is answered.
  vp->plain_clear();
  vp->plain_write("output");
  vp->queue_resize(30);
  int clears = vp->screen_clears;
  // The queue holds only the resize, so the read takes it and then runs out of input, which ends
  // the wait with an exception. The resize must stay pending past that, for the next read to
  // apply.
  EXPECT_THROW(read_key(), NoMoreInput);
  EXPECT_TRUE(vp->on_plain) << "the output is still shown while the key is awaited";
  EXPECT_EQ(vp->screen_clears, clears);
  vp->type_bytes("k");
  EXPECT_EQ(read_key(), 'k');
  EXPECT_EQ(screen_rows, 30);
  EXPECT_EQ(vp->screen_clears, clears + 1) << "repainted once the key came";
}

TEST_F(KeyLoopTest, ReadKeyDecodesWhatTheTerminalSends) {
  struct Case {
    std::string bytes;
    KeyCode code;
  } cases[] = {
      {key_bytes("F3", 0), 317},
      {key_bytes("F3", 2), 317},
      {key_bytes("HOME", 1), 327},
      {key_bytes("A_X", 0, 1), 301},
      {"\x1b[99~a", 'a'},
      {"\x7f", 8},
      {"\x1b", 27},  // a lone ESC is settled by the wait running out
  };
  for (const Case& c : cases) {
    vp->type_bytes(c.bytes);
    EXPECT_EQ(read_key(), c.code) << c.code;
  }
  // Inside a paste the carriage return becomes a space, 32 and not 13. The event form of the read
  // is used here because read_key gives the code without the pasted flag.
  vp->type_bytes("\x1b[200~\r\x1b[201~");
  KeyEvent event = read_key_event();
  EXPECT_EQ(event.code, 32);
  EXPECT_TRUE(event.pasted);
}

TEST_F(KeyLoopTest, PrintableUnboundKeysType) {
  // F3 has its default binding, QUIT, and ends the loop; without it the loop would go on to wait
  // for a key that was never queued.
  vp->type_bytes("ab" + key_bytes("F3"));
  key_loop();
  EXPECT_EQ(command_text(3), "ab ");
  EXPECT_EQ(quit_requested, 1);
}

TEST_F(KeyLoopTest, UnboundControlAndExtendedKeysDoNothing) {
  vp->type_bytes("\x01" + key_bytes("F9") + key_bytes("A_X", 0, 1) + key_bytes("C_F1") +
                 key_bytes("F3"));
  key_loop();
  EXPECT_EQ(command_text(COMMAND_CLEAR_WIDTH), std::string(COMMAND_CLEAR_WIDTH, ' '));
  // The cursor is checked as well as the text, since a key could move it without typing anything.
  EXPECT_EQ(cursor_col, 7);
  EXPECT_EQ(cursor_row, command_row);
}

TEST_F(KeyLoopTest, BoundKeyCallsItsFunctionInsteadOfTyping) {
  // The table is indexed by key code, so a plain character serves as its own index while a named
  // key goes through key_code_of.
  key_bindings[static_cast<int>('a')].function = record_key;
  key_bindings[key_code_of("A_X")].function = record_key;
  vp->type_bytes("ab" + key_bytes("A_X", 0, 1) + key_bytes("F3"));
  key_loop();
  EXPECT_EQ(calls, (std::vector<KeyCode>{'a', 301}));
  EXPECT_EQ(command_text(2), "b ");

  // Bound to nothing again, the key types its character again.
  key_bindings[static_cast<int>('a')].function = nullptr;
  // Still 1 from the F3 above. Left so, the loop would stop after the a and leave the second F3
  // unread.
  quit_requested = 0;
  vp->type_bytes("a" + key_bytes("F3"));
  key_loop();
  EXPECT_EQ(calls, (std::vector<KeyCode>{'a', 301})) << "not called again";
  EXPECT_EQ(command_text(2), "a ");
}

TEST_F(KeyLoopTest, LoopEndsAfterTheKeyThatQuits) {
  key_bindings[static_cast<int>('q')].function = record_and_quit;
  vp->type_bytes(
      "q"
      "r");
  key_loop();
  EXPECT_EQ(calls, std::vector<KeyCode>{'q'});
  EXPECT_EQ(read_key(), 'r') << "no key after the quitting one is read";

  // F3 ends the loop the same way.
  quit_requested = 0;
  vp->type_bytes(key_bytes("F3") + "z");
  key_loop();
  EXPECT_EQ(read_key(), 'z');
}

TEST_F(KeyLoopTest, QuitSetBeforeTheLoopStillTakesOneKey) {
  // The loop looks at the flag after handling a key, not before reading one, so the k is still
  // typed and the loop then returns.
  quit_requested = 1;
  vp->type_bytes("k");
  key_loop();  // would wait for a second key, which was never queued
  EXPECT_EQ(command_text(2), "k ");
}

TEST_F(KeyLoopTest, PastedTextIsTypedNeverDispatched) {
  // Both Enter and x are bound, so a pasted one that was dispatched would show up in calls.
  key_bindings[13].function = record_key;
  key_bindings[static_cast<int>('x')].function = record_key;
  vp->type_bytes("\x1b[200~x\ry" + key_bytes("F3") +
                 "\x1b[201~"
                 "\r" +
                 key_bytes("F3"));
  key_loop();
  EXPECT_EQ(calls, std::vector<KeyCode>{13}) << "only the Enter after the paste";
  // The pasted F3 is typed as its bytes: x, a space for the return, y, a space for the ESC, then O
  // and R. The last two blanks were never typed.
  EXPECT_EQ(command_text(8), "x y OR  ");
}

TEST_F(KeyLoopTest, PasteEndsAtItsSplitMarkerOrAfterASecondOfSilence) {
  key_bindings[13].function = record_key;
  // The end marker split across two reads, the second 120 ms later.
  vp->type_bytes("\x1b[200~ab\x1b");
  vp->queue_pause(120);
  vp->type_bytes("[201~\r");
  // No end marker at all: after the silence, keys are keys again.
  vp->type_bytes("\x1b[200~cd");
  vp->queue_pause(1500);
  vp->type_bytes("\r" + key_bytes("F3"));
  key_loop();
  EXPECT_EQ(calls, (std::vector<KeyCode>{13, 13}));
  // The recording function leaves the command line alone, so the text of the second paste lands
  // directly after that of the first.
  EXPECT_EQ(command_text(5), "abcd ");
  EXPECT_EQ(quit_requested, 1);
}

TEST_F(KeyLoopTest, InitInstallsExactlyTheDefaults) {
  // Leftovers are planted on purpose, one of them on Backspace, which has a default binding. The
  // texts come from strdup because the table releases its arguments, and a literal cannot be
  // freed.
  key_bindings[400].function = record_key;
  key_bindings[400].argument = strdup("DIR");
  key_bindings[8].argument = strdup("left over");
  init_key_bindings();

  struct Default {
    const char* key;
    const char* function;
  } defaults[] = {
      {"UP", "CURSORUP"},
      {"DOWN", "CURSORDOWN"},
      {"LEFT", "CURSORLEFT"},
      {"RIGHT", "CURSORRIGHT"},
      {"INSERT", "CURSORTOGGLE"},
      {"DEL", "DELETE"},
      {"HOME", "HOME"},
      {"END", "END"},
      {"PGUP", "PAGEUP"},
      {"PGDN", "PAGEDOWN"},
      {"C_END", "CLREOL"},
      {"C_PGUP", "TOP"},
      {"C_PGDN", "BOTTOM"},
      {"F2", "REFRESH"},
      {"F3", "QUIT"},
      {"F4", "SDATE"},
      {"F5", "SNAMEEXT"},
      {"F6", "SSIZE"},
      {"F7", "PAGEUP"},
      {"F8", "PAGEDOWN"},
      {"ESCAPE", "RESETLINE"},
      {"BKSP", "BACKSPACE"},
      {"ENTER", "EXECUTE"},
      {"C_J", "EXECUTE"},
      {"TAB", "TAB"},
      {"S_TAB", "BACKTAB"},
  };
  std::vector<bool> bound(KEY_CODES, false);
  for (const Default& d : defaults) {
    KeyCode code = key_code_of(d.key);
    // An unknown name gives -1, which must not reach the indexing below.
    ASSERT_GE(code, 0) << d.key;
    bound[code] = true;
    EXPECT_STREQ(key_function_name(key_bindings[code].function), d.function) << d.key;
  }
  // Goes over the whole table, so a binding that is installed but not listed above fails too.
  for (int code = 0; code < KEY_CODES; ++code) {
    EXPECT_EQ(key_bindings[code].argument, nullptr) << code;
    if (!bound[code]) {
      EXPECT_EQ(key_bindings[code].function, nullptr) << code;
    }
  }
}

TEST_F(KeyLoopTest, FreeKeyArgumentsReleasesEveryText) {
  // The two texts sit at the ends of the table, where a loop that starts late or stops early would
  // miss one.
  key_bindings[0].argument = strdup("zero");
  key_bindings[511].argument = strdup("last");
  free_key_arguments();
  EXPECT_EQ(key_bindings[0].argument, nullptr);
  EXPECT_EQ(key_bindings[511].argument, nullptr);
  EXPECT_STREQ(key_function_name(key_bindings[317].function), "QUIT") << "functions stay bound";
}

TEST(KeyFunctions, LookupByNameAndByRoutine) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"BACKSPACE", 0},
               {"exec/zenlo", 14},
               {"Stime", 32},
               {"TOP", 35},
               {"NULL", KEY_FUNCTION_ROWS},
               {"null", KEY_FUNCTION_ROWS},
               {"", -1},
               {"EXEC/", -1},
               {"SNAMEEXTX", -1}};
  // Case does not matter, but the whole name must match. NULL is a known name whose index is the
  // row after the last, where the function is null; -1 means the name is unknown.
  for (const Case& c : cases) EXPECT_EQ(key_function_index(c.name), c.index) << c.name;
  EXPECT_EQ(key_functions[KEY_FUNCTION_ROWS].function, nullptr);

  // Every row has its routine; the two second names show as the first.
  for (int i = 0; i < KEY_FUNCTION_ROWS; ++i) {
    const KeyFunctionRow& row = key_functions[i];
    ASSERT_NE(row.function, nullptr) << row.name;
    // Getting its own index back also proves that no earlier row has the same name.
    EXPECT_EQ(key_function_index(row.name), i);
    std::string expected = row.name;
    if (expected == "STIME") expected = "SDATE";
    if (expected == "STYPE") expected = "SEXT";
    EXPECT_EQ(key_function_name(row.function), expected);
  }
  EXPECT_EQ(key_function_name(nullptr), nullptr);
  // A routine that is in no row has no name, just like a null one.
  EXPECT_EQ(key_function_name(record_key), nullptr);
}
