/*
 * Puts command lines into the global command_line and checks what the interpreter makes of them: a
 * built-in command, a move of the list, a host command or nothing. Three ways in are tested:
 * execute_command interprets the line alone, EXECUTE also runs what was typed over the file lines,
 * pauses and repaints, and CMND takes its text from the binding of current_key. RETRIEVE brings
 * lines back from retrieve_ring, where execute_command stored them. Nearly all state is global, so
 * loops over cases set the list position, flags and typed text again before each round.
 */
#include "commands/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/host_commands.h"
#include "commands/settings.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

// What a pause writes; tests look for it at the very end of the plain output.
const char PROMPT[] = "\n--- Press any key to continue ---\n";

class InterpreterTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
  }

  static void put_line(const std::string& text) {
    // Strictly less, to leave room for the terminating NUL.
    ASSERT_LT(text.size(), sizeof command_line);
    std::strcpy(command_line, text.c_str());
  }
  // Interprets the line without the pause that EXECUTE adds, so no key has to be queued even when
  // the command writes output.
  static void run(const std::string& text) {
    put_line(text);
    execute_command();
  }
  // A test whose line writes plain output must queue a key first, as EXECUTE then waits for one.
  void execute(const std::string& text) {
    put_line(text);
    EXECUTE();
  }

  // Lists a directory of `files` empty files f00 .. fNN, painted.
  void list_files(int files) {
    // The list also holds "..", so file_count becomes files + 1. With 0 it lists just what the
    // test itself put in dir.
    for (int i = 0; i < files; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d", i);
      dir.make_file(name);
    }
    std::string spec = dir.path() + "/*";
    // The order matters: the scan reads the spec, the lines are built from the scanned entries,
    // and the painting shows those lines.
    set_file_spec(spec.data());
    scan_directory();
    rebuild_lines();
    paint_screen();
  }

  // Copies the slots into strings, newest line first; an unused slot gives "".
  std::vector<std::string> ring() const {
    return std::vector<std::string>(std::begin(retrieve_ring), std::end(retrieve_ring));
  }

  // After EXECUTE and CMND: 72 blanks, padded to 73 when it is painted.
  static bool blank_command_line() {
    // The first test admits nothing but blanks; the length test rules out an empty string, which
    // would pass the first.
    return std::strspn(command_line, " ") == std::strlen(command_line) &&
           std::strlen(command_line) >= static_cast<size_t>(COMMAND_CLEAR_WIDTH);
  }

  std::string command_row_text() const { return vp->row_text(command_row); }

  TempDir dir;
};

// --- What is stored for recall -------------------------------------------

TEST_F(InterpreterTest, BlankAndCommentLinesDoNothingAndAreNotStored) {
  run("echo kept");
  ASSERT_EQ(vp->commands_run.size(), 1u);
  // Any value but 0 would do: storing a line sets the index back to 0, so an unchanged 3 shows
  // that nothing was stored.
  retrieve_index = 3;
  for (const char* line : {"", "     ", "* comment", "   *echo not run", "*"}) {
    SCOPED_TRACE(line);
    run(line);
    EXPECT_EQ(vp->commands_run.size(), 1u);
    EXPECT_STREQ(retrieve_ring[0], "echo kept");
    EXPECT_STREQ(retrieve_ring[1], "");
    EXPECT_EQ(retrieve_index, 3);
  }
}

TEST_F(InterpreterTest, LinesAreStoredNewestFirstAndTheOldestIsDropped) {
  // Six lines go into five slots, so "top" is lost. "  bot  " is stored without its outer blanks.
  for (const char* line : {"top", "  bot  ", "sname", "ssize", "sdate", "sext"}) run(line);
  EXPECT_EQ(ring(), (std::vector<std::string>{"sext", "sdate", "ssize", "sname", "bot"}));
  EXPECT_EQ(retrieve_index, 0);
}

TEST_F(InterpreterTest, EqualsRepeatsTheNewestLineWithoutStoringIt) {
  run("echo first");
  run("echo second");
  // Words after the = are ignored. The repeated command runs again, but the ring still holds two
  // lines, not three.
  run("= whatever follows");
  EXPECT_EQ(vp->commands_run,
            (std::vector<std::string>{"echo first", "echo second", "echo second"}));
  EXPECT_EQ(ring()[0], "echo second");
  EXPECT_EQ(ring()[1], "echo first");
  EXPECT_EQ(ring()[2], "");
}

TEST_F(InterpreterTest, EqualsWithNothingStoredDoesNothing) {
  run("=");
  EXPECT_TRUE(vp->commands_run.empty());
  // An empty slot must not be run as a line: a blank host command would enter the HOST subset.
  EXPECT_EQ(vp->plain.find("HOST subset"), std::string::npos);
  EXPECT_EQ(ring()[0], "");
}

TEST_F(InterpreterTest, LongLinesRunWholeAndAreStoredWhole) {
  const std::string line = "echo " + std::string(104, 'x');  // 109 characters
  run(line);
  ASSERT_EQ(vp->commands_run.size(), 1u);
  EXPECT_EQ(vp->commands_run[0], line);
  EXPECT_EQ(ring()[0], line);
  // Repeating it runs exactly what ran.
  run("=");
  // Had the ring kept a shortened copy, the repeat would run a different command from the first.
  EXPECT_EQ(vp->commands_run.back(), line);
}

// --- RETRIEVE --------------------------------------------------------------

TEST_F(InterpreterTest, RetrieveCyclesThroughTheStoredLines) {
  struct Case {
    std::vector<std::string> stored;  // oldest first
    std::vector<std::string> shown;   // by successive RETRIEVEs
  } cases[] = {
      {{}, {"", ""}},
      {{"top", "sname"}, {"sname", "top", "sname", "top"}},
      {{"top", "sname", "ssize", "sdate", "reverse"},
       {"reverse", "sdate", "ssize", "sname", "top", "reverse"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown[0]);
    // Lines of the previous case would otherwise still turn up behind the ones stored here.
    for (char* slot : retrieve_ring) slot[0] = '\0';
    for (const std::string& line : c.stored) run(line);
    for (const std::string& expected : c.shown) {
      // Each call shows the next older line and goes back to the newest after the oldest, passing
      // over unused slots: with "top" and "sname" stored it gives sname, top, sname, top. With an
      // empty ring the field is blanked.
      RETRIEVE();
      std::string padded = expected;
      padded.resize(COMMAND_EDIT_WIDTH, ' ');
      EXPECT_EQ(command_line, padded);
      EXPECT_EQ(vp->row_text(command_row).substr(6, COMMAND_EDIT_WIDTH), padded);
      EXPECT_EQ(cursor_row, command_row);
      // The field begins in column 7, and the cursor goes just behind the text: column 10 for
      // "top".
      EXPECT_EQ(cursor_col, 7 + static_cast<int>(expected.size()));
    }
  }
}

TEST_F(InterpreterTest, RetrieveAfterEqualsShowsTheLineBeforeTheRepeated) {
  list_files(3);
  run("top");
  run("sname");
  run("=");
  // The = was neither stored nor counted as a step back, so the walk begins at the newest stored
  // line, "sname", and then reaches "top".
  RETRIEVE();
  EXPECT_EQ(std::string(command_line).substr(0, 5), "sname");
  RETRIEVE();
  EXPECT_EQ(std::string(command_line).substr(0, 3), "top");
}

// --- The command table and what falls through it ---------------------------

TEST_F(InterpreterTest, CommandWordsAreWholeAndCaseBlind) {
  list_files(40);  // and ".."
  ASSERT_EQ(file_count, 41);
  // Every case starts at top_line 10 with the last entry at index 40. Numbers move relative to
  // that: +3 gives 13 and 12abc, read up to its first letter, gives 22, while 65536 is held at 40.
  // A colon names a line counted from 1, so :5 gives index 4. BOTT, cd.. and 0 are no commands of
  // the table and go to the host as they stand. A lone Host gives an empty host command, which
  // differs from nullptr, no host command.
  struct Case {
    const char* line;
    int top;           // top_line afterwards
    int moved;         // list_moved afterwards
    const char* host;  // the host command it became, or nullptr
  } cases[] = {
      {"bot", 40, 1, nullptr},
      {"Bottom", 40, 1, nullptr},
      {"BOTTOM extra words", 40, 1, nullptr},
      {"BOTT", 10, 0, "BOTT"},
      {"cd..", 10, 0, "cd.."},
      {"top", 0, 1, nullptr},
      {"+3", 13, 1, nullptr},
      {"3 files", 13, 1, nullptr},
      {"-2", 8, 1, nullptr},
      {"12abc", 22, 1, nullptr},
      {":5", 4, 1, nullptr},
      {"0", 10, 0, "0"},
      {"65536", 40, 1, nullptr},
      {"vms   echo via vms  ", 10, 0, "echo via vms"},
      {"Host", 10, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    top_line = 10;
    list_moved = 0;
    // Drops what earlier cases ran, so the checks below concern this line only.
    vp->forget_commands();
    run(c.line);
    EXPECT_EQ(top_line, c.top);
    EXPECT_EQ(list_moved, c.moved);
    if (c.host == nullptr) {
      EXPECT_TRUE(vp->commands_run.empty());
    } else {
      EXPECT_EQ(vp->commands_run, std::vector<std::string>{c.host});
    }
  }
}

TEST_F(InterpreterTest, SwitchesAndHandlersGetTheirRest) {
  // Both the command word and its ON or OFF are accepted in either case.
  run("INT2E on");
  EXPECT_EQ(int2e_on, 1);
  run("global ON");
  EXPECT_EQ(global_on, 1);
  run("slashoption off");
  EXPECT_EQ(slashoption_on, 0);
  run("color status white");
  EXPECT_EQ(color_status, 15);
  run("reserved1 hello there");
  // Searched for within the stored line rather than compared, so padding around the text does not
  // matter.
  EXPECT_NE(std::strstr(reserved_text[0], "hello there"), nullptr);
  // A word missing from the table would have shown up here as a host command.
  EXPECT_TRUE(vp->commands_run.empty());
}

TEST_F(InterpreterTest, OversizedAndBinaryLinesStayInTheirBuffers) {
  list_files(3);
  const std::string long_word(109, 'A');
  // 109 characters in all. Read in full the number would be 2; the digit that makes it so lies
  // beyond the cut.
  const std::string long_colon = ":" + std::string(107, '0') + "2";
  // Control bytes, DEL, bytes that are not valid UTF-8 and a terminal escape sequence, all in one
  // line.
  const std::string binary = "\x01\x7f\x80\xff\xc3 \x1b[2J \x07";
  const std::string long_with_words = "sname " + std::string(103, 'z');
  for (const std::string& line : {long_word, long_colon, binary, long_with_words}) {
    SCOPED_TRACE(line.size());
    screen_dirty = 0;
    run(line);
    EXPECT_LE(std::strlen(retrieve_ring[0]), static_cast<size_t>(RING_SIZE - 1));
    // A line that fits the slot is expected whole, since substr shortens only what is longer.
    EXPECT_EQ(ring()[0], line.substr(0, RING_SIZE - 1));
  }
  // The long host line ran whole, and the echo of the binary one is safe.
  EXPECT_EQ(vp->commands_run.front(), long_word);
  // The sname line after it is a built-in command with extra words, so the binary line is still
  // the last one the host got.
  EXPECT_EQ(vp->commands_run.back(), binary);
  EXPECT_EQ(vp->plain.find('\x1b'), std::string::npos);
  // The colon word is cut to the word buffer: 78 zeros are read, so line 1.
  EXPECT_EQ(top_line, 0);
}

// --- EXECUTE ---------------------------------------------------------------

TEST_F(InterpreterTest, ExecuteShowsHostOutputBelowItsEchoThenPausesAndRepaints) {
  list_files(2);
  // Answers the pause; without a queued key the wait would throw.
  vp->type_bytes("x");
  execute("echo hello");
  EXPECT_EQ(vp->plain, std::string("\n>>> echo hello\nhello\n") + PROMPT);
  EXPECT_EQ(vp->plain_clears, 1);
  // After the key the program must be back on its full screen, with an empty command line and the
  // cursor at its start.
  EXPECT_FALSE(vp->on_plain);
  EXPECT_TRUE(blank_command_line());
  EXPECT_EQ(command_row_text().substr(0, 5), "====>");
  EXPECT_EQ(vp->cursor_x(), 7);
  EXPECT_EQ(vp->cursor_y(), command_row);
}

TEST_F(InterpreterTest, FailingCommandsStillEchoAndPause) {
  for (int resident : {0, 1}) {
    // The cases are a plain failure, an unknown command, a shell that kills itself and one that
    // exits with a code. What stands between echo and prompt differs, for instance by the notice
    // that the resident shell has ended, so only the beginning and the end are checked.
    for (const char* line : {"false", "zenlo-no-such-command", "kill -9 $$", "exit 3"}) {
      SCOPED_TRACE(std::string(line) + (resident ? " resident" : ""));
      int2e_on = resident;
      vp->type_bytes(" ");
      execute(line);
      EXPECT_EQ(vp->plain.rfind(std::string("\n>>> ") + line + "\n", 0), 0u) << vp->plain;
      EXPECT_TRUE(vp->plain.ends_with(PROMPT)) << vp->plain;
      EXPECT_TRUE(blank_command_line());
    }
  }
}

TEST_F(InterpreterTest, TwoOutputsOfOneExecuteShareOneScreenAndOnePause) {
  struct Case {
    const char* line;
    const char* output;  // what the command line wrote
  } cases[] = {
      {"echo cmd", ">>> echo cmd\ncmd\n"},
      {"color foo pink", "\n\aError: \"'FOO' is not a valid area.\"\n"},
  };
  list_files(3);
  const int line = listed_index("f01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    rebuild_lines();
    paint_screen();
    // Puts a command over the start of the file's line, as a user typing there would; EXECUTE runs
    // it after the command line.
    type_over(line, 1, "echo pre");
    vp->type_bytes("x");
    const int clears = vp->plain_clears;
    execute(c.line);
    // One more clear, although two commands wrote: the second found screen_dirty already set.
    EXPECT_EQ(vp->plain_clears, clears + 1);
    const std::string& out = vp->plain;
    size_t first = out.find(c.output);
    size_t second = out.find(">>> echo pre ");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second);
    // find gives the first prompt, so finding it at the very end also proves that there is just
    // one.
    EXPECT_EQ(out.find(PROMPT), out.size() - std::strlen(PROMPT));
    // The line that ran is marked with a star in its first column.
    EXPECT_EQ(line_table[line][0], '*');
    EXPECT_EQ(vp->cursor_y(), command_row);
    EXPECT_EQ(vp->cursor_x(), 7);
  }
}

TEST_F(InterpreterTest, PrefixCommandsRunUnlessTheListMovedOrGlobalIsOn) {
  // Moving or sorting the list holds back what was typed on it, unless global is 1. Turning
  // TRANSLATE on drops it even then, because the lines are built anew and the typed text is gone.
  // When TRANSLATE was on already nothing changes, so the typed command runs.
  struct Case {
    const char* line;
    int global;
    int translate;  // translate_on before the line
    bool prefix_runs;
  } cases[] = {
      {"", 0, 0, true},
      {"* note", 0, 0, true},
      {"top", 0, 0, false},
      {"sname", 0, 0, false},
      {":2", 0, 0, false},
      {"top", 1, 0, true},
      {":1", 1, 0, true},
      {"translate on", 0, 0, false},
      {"translate on", 1, 0, false},
      {"translate on", 0, 1, true},
  };
  list_files(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.global ? " global" : "") +
                 (c.translate ? " translated" : ""));
    global_on = c.global;
    // Set before the lines are built, which take their form from it.
    translate_on = c.translate;
    rebuild_lines();
    top_line = 0;
    paint_screen();
    const int line = listed_index("f01");
    type_over(line, 1, "echo pre");
    vp->forget_commands();
    // Only a prefix command that runs writes anything here, so only then is there a pause that
    // needs a key.
    if (c.prefix_runs) vp->type_bytes("x");
    execute(c.line);
    EXPECT_EQ(!vp->commands_run.empty(), c.prefix_runs);
    if (c.translate == 0 && translate_on == 1) {
      // Rebuilt: back at the first entry, the typed text gone, names in lower case.
      EXPECT_EQ(top_line, 0);
      // The typed text began with 'e', so another character there shows that the line was
      // replaced.
      EXPECT_NE(line_table[line][0], 'e');
      EXPECT_NE(std::strstr(line_table[line], "f01"), nullptr);
    }
  }
}

TEST_F(InterpreterTest, ExecuteRepaintsByWhatTheCommandLeft) {
  // An empty line refreshes the status line but not the whole screen; :2 and translate on leave
  // the status line alone; a colour change repaints everything.
  struct Case {
    const char* line;
    bool whole;   // the whole screen was repainted
    bool status;  // the status line was repainted
  } cases[] = {
      {"", false, true},
      {":2", false, false},
      {"color status red", true, true},
      {"translate on", false, false},
  };
  list_files(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Wipes the marks of the previous case.
    paint_screen();
    const int clears = vp->screen_clears;
    // The mark goes straight to the screen, not into any line the program keeps, so it survives
    // exactly where nothing is repainted.
    put_text_at(1, screen_rows, "MARK");
    put_text_at(7, command_row, "typed");
    execute(c.line);
    EXPECT_EQ(vp->screen_clears > clears, c.whole);
    EXPECT_EQ(vp->row_text(screen_rows).substr(0, 4) != "MARK", c.status) << vp->screen_dump();
    // Whatever the command repaints, the field must come out blank on the screen as well.
    EXPECT_EQ(command_row_text().substr(6, COMMAND_EDIT_WIDTH),
              std::string(COMMAND_EDIT_WIDTH, ' '));
    EXPECT_EQ(vp->cursor_y(), command_row);
    EXPECT_EQ(vp->cursor_x(), 7);
  }
}

TEST_F(InterpreterTest, ExecuteKeepsTheCursorRowWhenTheScreenWasRepainted) {
  list_files(5);
  // A row inside the list, not the command row: here the cursor keeps its row and goes to column
  // 1.
  cursor_row = 4;
  cursor_col = 12;
  insert_mode = 1;
  execute(":1");
  EXPECT_EQ(cursor_row, 4);
  EXPECT_EQ(cursor_col, 1);
  EXPECT_EQ(vp->cursor_x(), 1);
  EXPECT_EQ(vp->cursor_y(), 4);
  // insert_mode is 1, and the block shape that goes with it must outlast the repaint.
  EXPECT_EQ(vp->cursor_shape(), CURSOR_BLOCK);
}

TEST_F(InterpreterTest, QuitEndsExecuteWithoutRepaintOrClearing) {
  list_files(3);
  type_over(listed_index("f01"), 1, "echo pre");
  // An unchanged count of written characters shows that nothing at all was drawn after quit.
  const long written = vp->chars_written;
  const int clears = vp->screen_clears;
  execute("  quit  ");
  EXPECT_EQ(quit_requested, 1);
  // The line is trimmed in place but not blanked, unlike after other commands.
  EXPECT_STREQ(command_line, "quit");
  EXPECT_EQ(vp->chars_written, written);
  EXPECT_EQ(vp->screen_clears, clears);
  // What was typed on f01 is not run either.
  EXPECT_TRUE(vp->commands_run.empty());
}

// --- CMND ------------------------------------------------------------------

TEST_F(InterpreterTest, CmndRunsTheArgumentOfThePressedKey) {
  list_files(3);
  struct Case {
    std::string argument;
    std::string host;  // the command that ran
  } cases[] = {
      {"echo from key", "echo from key"},
      {"  echo " + std::string(COMMAND_LINE_SIZE + 40, 'k'),
       "echo " + std::string(COMMAND_LINE_SIZE - 8, 'k')},
  };
  const KeyCode key = 256 + 59;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host.size());
    // The binding's argument is heap memory; the old one is released before it is replaced, and
    // the new one must come from malloc or strdup for the same reason.
    std::free(key_bindings[key].argument);
    key_bindings[key].function = CMND;
    key_bindings[key].argument = static_cast<char*>(std::malloc(c.argument.size() + 1));
    std::strcpy(key_bindings[key].argument, c.argument.c_str());
    // CMND takes no parameter: it finds its argument through the binding of this key.
    current_key = key;
    // Set beforehand to show that CMND leaves it standing when its own command does not move the
    // list.
    list_moved = 1;
    vp->forget_commands();
    vp->type_bytes("x");
    CMND();
    EXPECT_EQ(vp->commands_run, std::vector<std::string>{c.host});
    EXPECT_TRUE(vp->plain.ends_with(PROMPT));
    EXPECT_TRUE(blank_command_line());
    EXPECT_EQ(list_moved, 1);
    EXPECT_EQ(cursor_row, command_row);
    EXPECT_EQ(cursor_col, 7);
    EXPECT_FALSE(vp->on_plain);
  }
}

TEST_F(InterpreterTest, CmndClearsTheCommandLineAndRepaintsWhatItsCommandLeft) {
  // The file area is repainted when the list moved, when the lines were rebuilt or with the whole
  // screen; a comment line touches none of it.
  struct Case {
    const char* argument;
    bool whole;    // the whole screen was repainted
    bool area;     // the file area was repainted
    bool rebuilt;  // the lines were built anew, what was typed on them gone
  } cases[] = {
      {"* a note", false, false, false},
      {":2", false, true, false},
      {"color status red", true, true, false},
      {"translate on", false, true, true},
  };
  list_files(30);
  const KeyCode key = 256 + 60;
  const int line = listed_index("f01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // An earlier case may have turned it on, and then "translate on" would change nothing and
    // rebuild no lines.
    translate_on = 0;
    top_line = 0;
    rebuild_lines();
    paint_screen();
    // Typed text serves as a probe: it must survive each command that does not rebuild the lines,
    // and still not be run.
    type_over(line, 1, "echo pre");
    std::free(key_bindings[key].argument);
    key_bindings[key] = KeyBinding{CMND, strdup(c.argument)};
    current_key = key;
    const int clears = vp->screen_clears;
    // Row 3 belongs to the file area, so this mark tells whether that area was repainted.
    put_text_at(1, 3, "MARK");
    put_text_at(20, screen_rows, "MARK");  // on the status text, right of the mode
    put_text_at(7, command_row, "typed");
    CMND();
    EXPECT_EQ(vp->screen_clears > clears, c.whole);
    EXPECT_EQ(vp->row_text(3).substr(0, 4) != "MARK", c.area) << vp->screen_dump();
    // The status line is repainted only with the whole screen; the command
    // line, cleared, shows cleared every time.
    EXPECT_EQ(vp->row_text(screen_rows).substr(19, 4) != "MARK", c.whole);
    EXPECT_EQ(command_row_text().substr(0, 79), padded("====>", 79)) << vp->screen_dump();
    EXPECT_TRUE(blank_command_line());
    // No prefix command runs; a change of TRANSLATE rebuilds the lines.
    EXPECT_TRUE(vp->commands_run.empty());
    // "echo pre" is 8 characters, so just the typed part of the line is compared.
    EXPECT_EQ(std::string(line_table[line], 8) == "echo pre", !c.rebuilt);
    EXPECT_EQ(cursor_row, command_row);
    EXPECT_EQ(cursor_col, 7);
  }
}

// Faults on the way to the shell: each of these ran something, or left the
// cursor where typing reached a hidden entry.
TEST_F(InterpreterTest, CmndOfTranslateDropsWhatWasTypedOnTheLines) {
  // With these three files an rm that ran would be noticed whether it got the name whole or as two
  // separate words.
  dir.make_file("NOTES.TXT");
  dir.make_file("NOTES");
  dir.make_file("TXT");
  list_files(0);
  const KeyCode key = 256 + 61;
  key_bindings[key] = KeyBinding{CMND, strdup("translate on")};
  current_key = key;
  type_over(listed_index("NOTES.TXT"), 1, "rm");
  CMND();
  EXPECT_NE(std::string(line_table[listed_index("NOTES.TXT")]).find("notes"), std::string::npos);
  // An empty line runs what is typed on the list. The rm went when CMND rebuilt the lines, so
  // there must be nothing left to run.
  execute("");
  EXPECT_TRUE(vp->commands_run.empty());
  for (const char* name : {"NOTES.TXT", "NOTES", "TXT"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}

TEST_F(InterpreterTest, AReservedLineNeverLeavesTheCursorOffTheList) {
  list_files(40);
  // The list has to fill the file area to its last row, or a row lost to the reserved line would
  // not shorten it.
  ASSERT_EQ(last_listed_row, last_file_row);
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key);
    // Empties the first reserved line, so that the second round also starts with the list at full
    // height.
    set_reserved_line(1, const_cast<char*>(""));
    paint_screen();
    // Both the cursor and the saved row are put on the row that the list is about to lose.
    cursor_row = last_listed_row;
    cursor_col = 5;
    saved_row = last_listed_row;
    if (by_key) {
      const KeyCode key = 256 + 62;
      std::free(key_bindings[key].argument);
      key_bindings[key] = KeyBinding{CMND, strdup("reserved1 X")};
      current_key = key;
      CMND();
    } else {
      execute("reserved1 X");
    }
    // The list may now end higher up, so the cursor must be on the command line or on a row that
    // still shows an entry.
    EXPECT_TRUE(cursor_row == command_row ||
                (cursor_row >= FIRST_FILE_ROW && cursor_row <= last_listed_row))
        << cursor_row;
    EXPECT_TRUE(saved_row == command_row || saved_row <= last_listed_row) << saved_row;
  }
}

TEST_F(InterpreterTest, ALineBeginningWithADashOrPlusIsTheCommand) {
  list_files(1);
  // A line that begins with - or + is the command itself, not options of sh.
  for (int resident : {0, 1}) {
    int2e_on = resident;
    for (const char* line : {"-zenlo-none", "+zenlo-none"}) {
      SCOPED_TRACE(line);
      // The text of the previous round could otherwise satisfy the search below.
      vp->plain.clear();
      vp->type_bytes("x");
      execute(line);
      // The shell complains about the whole word as a command it could not find; taken as options,
      // it would give another message.
      EXPECT_NE(vp->plain.find(std::string(line) + ": not found"), std::string::npos) << vp->plain;
    }
  }
}

}  // namespace

namespace {

// HIDDEN lists the dot files at once, never "."; its word is checked as the
// other switches' are.
TEST_F(InterpreterTest, HiddenListsDotFilesAtOnce) {
  dir.make_file(".profile");
  dir.make_dir(".config");
  dir.make_file("a.txt");
  list_files(0);
  // Sorted here, so the comparison does not depend on how the list is ordered at the moment.
  auto names = [] {
    std::vector<std::string> listed;
    for (int i = 0; i < file_count; ++i) listed.emplace_back(file_table[i].name);
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "a.txt"}));
  EXPECT_EQ(hidden_on, 0);

  run("hidden on");
  EXPECT_EQ(names(), (std::vector<std::string>{"..", ".config", ".profile", "a.txt"}));
  EXPECT_EQ(list_moved, 1);
  // This is run, not EXECUTE, so the command itself has scanned the directory and painted the
  // screen. The four are "..", .config, .profile and a.txt.
  EXPECT_NE(vp->row_text(25).find("Files = 4"), std::string::npos) << vp->screen_dump();

  run("hidden maybe");
  // A wrong word gives the error and leaves the switch as it was, on.
  EXPECT_EQ(hidden_on, 1);
  EXPECT_NE(vp->plain.find("\"Correct syntax is: HIDDEN ON|OFF\""), std::string::npos) << vp->plain;

  run("HIDDEN OFF");
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "a.txt"}));
}

}  // namespace
