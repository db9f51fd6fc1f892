// The real program on a pseudo-terminal, as a user at an xterm sees it.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "profile.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/pty_terminal.h"
#include "support/utf8_names.h"
#include "support/vterm_cells.h"
#include "support/zenlo_fixture.h"

namespace {

// 21 December 1991, 9:05:30 UTC.
constexpr long long README_TIME = 693306330;

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
}

// The names the system lists for a directory, in its order, without the
// dot entries.
std::vector<std::string> scan_order(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  closedir(d);
  return names;
}

// The row on which text stands, or 0.
int row_with(const PtyTerminal& term, const std::string& text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

PtyOptions in_dir(const TempDir& dir, int rows = 25) {
  PtyOptions options;
  options.dir = dir.path();
  options.rows = rows;
  // No profile beside the program: the binary is looked up under this name.
  options.argv0 = "/nonexistent-zenlo-dir/zenlo";
  return options;
}

// Waits until the first full screen stands: the status is painted last.
::testing::AssertionResult wait_for_list(PtyTerminal& term) {
  auto result = term.wait_for(
      [&] {
        std::string last = term.row_text(term.rows());
        return last.find("Total Size") != std::string::npos &&
               last.find("Bytes") != std::string::npos;
      },
      "the first screen");
  term.settle(50);
  return result;
}

// Waits until a program of this name runs under Zenlo: the host command
// has started.
::testing::AssertionResult wait_for_descendant(PtyTerminal& term, const std::string& name) {
  return term.wait_for(
      [&] {
        std::vector<std::string> names = term.descendant_names();
        return std::find(names.begin(), names.end(), name) != names.end();
      },
      "the command running");
}

// Starts the host subset from the first screen and waits until its shell
// (a program of that name) runs, with the terminal in that shell's mode.
::testing::AssertionResult enter_host_subset(PtyTerminal& term, const std::string& shell = "sh") {
  term.send("host\r");
  auto result = term.wait_for_text("Entering HOST subset.");
  if (result) result = wait_for_descendant(term, shell);
  term.settle(300);
  return result;
}

// The signal was sent to the process and is still waiting to be taken.
bool signal_pending(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ULL << (sig - 1);
  std::string line;
  while (std::getline(status, line)) {
    if ((line.starts_with("ShdPnd:") || line.starts_with("SigPnd:")) &&
        (std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
      return true;
  }
  return false;
}

}  // namespace

// --- Options and refusals -------------------------------------------------

TEST(EndToEnd, OptionsAndRefusals) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool stdin_null;
    int rows;
    std::string shown;
    int status;
    const char* term_type = "xterm-256color";
  };
  const Case cases[] = {
      {"--help", {"--help"}, false, 25, "Usage: zenlo", 0},
      {"--version", {"--version"}, false, 25, BANNER_TEXT, 0},
      {"--version without a terminal", {"--version"}, true, 25, BANNER_TEXT, 0},
      {"not a terminal", {}, true, 25, "zenlo: standard input and output must be a terminal", 1},
      {"unknown terminal",
       {},
       false,
       25,
       "zenlo: unknown terminal type 'no-such-term'\r\n",
       1,
       "no-such-term"},
      // Known, but nothing can be drawn on it without cursor addressing.
      {"dumb terminal", {}, false, 25, "zenlo: unknown terminal type 'dumb'\r\n", 1, "dumb"},
      {"unknown option", {"src/", "--colour"}, false, 25, "zenlo: unknown option '--colour'", 2},
      // Too long to hold whole: refused rather than cut into another directory.
      {"directory too long",
       {std::string(PATH_MAX, 'd') + "/*"},
       false,
       25,
       "zenlo: the file specification is too long\r\n",
       2},
      {"pattern too long", {"sub/", std::string(200, 'p')}, false, 25, "zenlo: the file", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("PROFILE.ZNL"), "touch profile-ran\n");
    PtyOptions options = in_dir(dir, c.rows);
    options.args = c.args;
    options.stdin_null = c.stdin_null;
    options.env = {{"TERM", c.term_type}};
    PtyTerminal term(options);
    EXPECT_EQ(term.wait_exit(), c.status);
    EXPECT_TRUE(shows_text(term, c.shown)) << term.screen_dump();
    // Nothing of the profile ran.
    EXPECT_FALSE(std::filesystem::exists(dir.file("profile-ran")));
  }
}

// A directory named alone is entered and listed whole.
TEST(EndToEnd, ADirectoryArgumentListsThatDirectory) {
  PtyOptions options;
  options.args = {"/etc"};
  PtyTerminal term(options);
  ASSERT_TRUE(wait_for_list(term));
  EXPECT_EQ(term.row_text(1).substr(0, 14), "Path = /etc/* ") << term.screen_dump();
  term.send("/passwd\r");
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(3).find("passwd") != std::string::npos; },
                            "passwd, found in the list"))
      << term.screen_dump();
  term.send(key_bytes("F3"));
  EXPECT_EQ(term.wait_exit(), 0);
}

// A wider terminal's long name and header: a case of
// tests/data/screen_cases.txt.

// In a UTF-8 locale names stand as characters, each in the cells it takes.
TEST(EndToEnd, Utf8NamesLineUpCellForCell) {
  TempDir dir;
  for (const utf8_fixture::NameCase& c : utf8_fixture::name_cases()) dir.make_file(c.name, 1);
  PtyOptions options = in_dir(dir, 25);
  options.env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
  PtyTerminal term(options);
  ASSERT_TRUE(wait_for_list(term));
  // The terminal shows the second cell of a wide character as a blank.
  auto on_terminal = [](std::vector<std::string> cells) {
    for (std::string& cell : cells)
      if (cell.empty()) cell = " ";
    return cells;
  };
  for (const utf8_fixture::NameCase& c : utf8_fixture::name_cases()) {
    SCOPED_TRACE(c.name);
    int row = 0;
    for (int r = 3; r <= 22 && row == 0; ++r) {
      std::vector<std::string> shown;
      for (int col = 11; col <= 23; ++col) shown.push_back(term.cell_text(col, r));
      if (shown == on_terminal(c.cells)) row = r;
    }
    ASSERT_NE(row, 0) << term.screen_dump();
    EXPECT_EQ(term.cell_text(31, row), "1");
    for (size_t k = 0; k < c.long_cells.size(); ++k)
      EXPECT_EQ(term.cell_text(60 + static_cast<int>(k), row), on_terminal(c.long_cells)[k]);
  }
  // Characters of several bytes typed: a case of tests/data/screen_cases.txt.
  term.send(key_bytes("F3"));
  EXPECT_EQ(term.wait_exit(), 0);
}

// Too few rows: one line says so, keys do nothing until the terminal grows,
// and the quit key still quits.
TEST(EndToEnd, ATooShortTerminalWaitsUntilItGrows) {
  TempDir dir;
  dir.make_file("one.txt", 1);
  PtyTerminal term(in_dir(dir, 4));
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).starts_with(TOO_SMALL_TEXT); },
                            "the line that says the terminal is too small"))
      << term.screen_dump();
  term.send("echo ran > ran.txt\r");
  term.settle(200);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ran.txt")));
  term.resize(25, 80);
  ASSERT_TRUE(wait_for_list(term));
  EXPECT_EQ(term.row_text(24).substr(0, 5), "====>");
  term.resize(3, 80);
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(1).starts_with(TOO_SMALL_TEXT); },
                            "the line again"));
  term.send(key_bytes("F3"));
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST(EndToEnd, VersionIsTheBannerLineAlone) {
  PtyOptions options;
  options.args = {"--version"};
  PtyTerminal term(options);
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(term.output(), std::string(BANNER_TEXT) + "\r\n");
}

// --- The first screen -------------------------------------------------------

// The first screen's rows, colours and cursor: a case of
// tests/data/screen_cases.txt. The header names the real directory, the
// title after it.
TEST(EndToEnd, FirstScreenNamesTheDirectoryAndShowsTheCursor) {
  TempDir dir;
  dir.make_file("README.TXT", 1234, README_TIME);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  std::string header = padded("Path = " + real_path(dir.path()) + "/*", 58);
  EXPECT_EQ(term.row_text(1).substr(0, 58), header);
  EXPECT_EQ(term.row_text(1).substr(58, 10), " ZENLO 2.0");
  for (int col = 1; col <= 80; ++col) {
    if (term.cell_text(col, 1) == " ") continue;
    EXPECT_EQ(term.color_at(col, 1), WHITE) << "col " << col;
    EXPECT_FALSE(term.blink_at(col, 1)) << "col " << col;
  }
  EXPECT_TRUE(term.cursor_visible());
}

// --- Keys ----------------------------------------------------------------

TEST(EndToEnd, KeysAsXtermSendsThem) {
  TempDir dir;
  // More entries than one page, made out of name order.
  for (int i = 29; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", (i * 7) % 30);
    dir.make_file(name, i);
  }
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));

  // A printable key types; ESC resets the command line.
  term.send("abc");
  ASSERT_TRUE(term.wait_for_text("====> abc", 24));
  EXPECT_EQ(term.cursor_col(), 10);
  term.send_key("ESCAPE");
  ASSERT_TRUE(
      term.wait_for([&] { return term.row_text(24) == padded("====>", 80); }, "a reset line"));
  EXPECT_EQ(term.cursor_col(), 7);

  // Insert shows in the mode field; UP goes to the last listed row.
  term.send_key("INSERT");
  ASSERT_TRUE(term.wait_for_text("Insert    ", 25));
  term.send_key("UP");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_row() == 23; }, "the cursor on row 23"));
  term.send_key("LEFT");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_col() == 6; }, "the cursor on column 6"));

  // PgDn: the last entry of the page becomes the first.
  std::string last_of_page = term.row_text(23);
  term.send_key("PGDN");
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(3) == last_of_page; }, "the next page"));
  ASSERT_TRUE(term.wait_for_text("Line = 21 ", 25));

  // F5 sorts by name: "..", then F00 to F19 on the first page.
  term.send_key("F5");
  auto sorted_page = [&] {
    if (term.row_text(3).substr(10, 2) != "..") return false;
    for (int row = 4; row <= 23; ++row) {
      char name[8];
      std::snprintf(name, sizeof name, "F%02d", row - 4);
      if (term.row_text(row).substr(10, 3) != name) return false;
    }
    return term.row_text(25).find("Line = 1 ") != std::string::npos;
  };
  ASSERT_TRUE(term.wait_for(sorted_page, "the page sorted by name"));
  EXPECT_TRUE(term.wait_for([&] { return term.cursor_row() == 24; }, "the cursor home"));
}

// Only what changed is sent to the terminal, so a repaint must still wipe
// every cell whose text went: long lines followed by short ones, a partial
// last page, a page shown again.
TEST(EndToEnd, RepaintsLeaveNothingBehind) {
  TempDir dir;
  for (int i = 0; i < 26; ++i) {
    char name[64];
    if (i % 2 == 0) {
      std::snprintf(name, sizeof name, "a rather long name number %02d.text", i);
    } else {
      std::snprintf(name, sizeof name, "S%02d", i);
    }
    dir.make_file(name, i % 2 == 0 ? 123456789LL + i : i, README_TIME);
  }
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  std::vector<std::string> first_page;
  for (int row = 1; row <= 25; ++row) first_page.push_back(term.row_text(row));

  term.send_key("PGDN");
  ASSERT_TRUE(term.wait_for_text("Line = 21 ", 25));
  term.settle(50);
  // 27 lines with "..": the last seven stand on rows 3 to 9, nothing below.
  for (int row = 3; row <= 9; ++row) {
    EXPECT_NE(term.row_text(row).substr(10, 9), std::string(9, ' ')) << term.screen_dump();
  }
  for (int row = 10; row <= 23; ++row) {
    EXPECT_EQ(term.row_text(row), std::string(80, ' ')) << "row " << row << "\n"
                                                        << term.screen_dump();
  }

  term.send_key("PGUP");
  ASSERT_TRUE(term.wait_for_text("Line = 1 ", 25));
  term.settle(50);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(term.row_text(row), first_page[row - 1]) << "row " << row << "\n"
                                                       << term.screen_dump();
  }

  // Sorted by size the short names come last, over rows that held long ones.
  term.send_key("F6");
  ASSERT_TRUE(
      term.wait_for([&] { return term.row_text(23).substr(10, 3) == "S11"; }, "sorted by size"));
  term.settle(50);
  for (int row = 16; row <= 23; ++row) {
    std::string text = term.row_text(row);
    EXPECT_EQ(text.substr(10, 1), "S") << term.screen_dump();
    EXPECT_EQ(text.substr(60), std::string(20, ' ')) << "row " << row << "\n" << term.screen_dump();
  }
}

TEST(EndToEnd, CtrlCRepaintsAndContinues) {
  TempDir dir;
  dir.make_file("ONE.TXT", 1);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.send("ab");
  term.send_key("INSERT");
  ASSERT_TRUE(term.wait_for_text("Insert    ", 25));
  term.send("\x03");
  // The break sends the cursor home in overstrike mode and keeps the text.
  ASSERT_TRUE(term.wait_for_text("Overstrike", 25));
  EXPECT_TRUE(term.wait_for([&] { return term.cursor_col() == 7; }, "the cursor home"));
  EXPECT_EQ(term.row_text(24).substr(0, 8), "====> ab");
  term.send("c");
  EXPECT_TRUE(term.wait_for_text("====> cb ", 24));

  // SIGINT from elsewhere is the same break request.
  term.send_key("INSERT");
  ASSERT_TRUE(term.wait_for_text("Insert    ", 25));
  term.signal(SIGINT);
  ASSERT_TRUE(term.wait_for_text("Overstrike", 25));
  term.send("d");
  EXPECT_TRUE(term.wait_for_text("====> db ", 24));
  EXPECT_TRUE(term.running());
}

TEST(EndToEnd, ResizeRepaintsAtTheNewHeight) {
  TempDir dir;
  dir.make_file("ONE.TXT", 1);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.resize(30, 80);
  ASSERT_TRUE(term.wait_for_text("Total Size", 30));
  EXPECT_TRUE(term.wait_for_text("====>", 29));
  EXPECT_TRUE(term.wait_for_text("Overstrike", 30));
  EXPECT_TRUE(term.wait_for([&] { return term.cursor_row() == 29 && term.cursor_col() == 7; },
                            "the cursor on the new command line"));
}

TEST(EndToEnd, QuitLeavesTheBannerOnACleanScreen) {
  TempDir dir;
  dir.make_file("ONE.TXT", 1);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  EXPECT_FALSE(term.in_line_mode());
  term.send_key("F3");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_TRUE(term.in_line_mode());
  EXPECT_EQ(term.row_text(1), padded(BANNER_TEXT, 80));
  EXPECT_EQ(term.row_text(1).rfind("Zenlo V2.0", 0), 0u);
  for (int row = 2; row <= 25; ++row) {
    if (row == term.cursor_row()) continue;  // the shell's prompt would come here
    EXPECT_EQ(term.row_text(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_TRUE(shows_text(term, std::string(BANNER_TEXT) + "\r\n")) << term.screen_dump();
  EXPECT_EQ(term.cursor_row(), 2);
}

// --- Commands ----------------------------------------------------------------

TEST(EndToEnd, HostCommandPausesThenRepaints) {
  TempDir dir;
  dir.make_file("ONE.TXT", 1);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.send("echo hello-from-sh\r");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  int echo_row = row_with(term, ">>> echo hello-from-sh");
  int output_row = 0;
  for (int row = 1; row <= 25; ++row) {
    if (term.row_text(row) == padded("hello-from-sh", 80)) output_row = row;
  }
  EXPECT_GE(echo_row, 1) << term.screen_dump();
  EXPECT_GT(output_row, echo_row) << term.screen_dump();
  EXPECT_EQ(term.color_at(1, output_row > 0 ? output_row : 1), GREEN);
  term.send("x");
  ASSERT_TRUE(term.wait_for_text("Path = ", 1));
  EXPECT_TRUE(term.wait_for_text("Total Size", 25));
  EXPECT_TRUE(term.wait_for([&] { return term.row_text(24) == padded("====>", 80); },
                            "a cleared command line"));
}

TEST(EndToEnd, ThePauseEndsOnAWholePasteOrCtrlC) {
  struct Case {
    const char* label;
    bool paste;  // else Ctrl-C
  };
  for (const Case& c : {Case{"a paste", true}, Case{"Ctrl-C", false}}) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.make_file("ONE.TXT", 1);
    PtyTerminal term(in_dir(dir));
    ASSERT_TRUE(wait_for_list(term));
    term.send("echo one\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    // The pause reads with bracketed paste on, set after its prompt stands.
    const size_t prompt = term.first_shown(
        [](const ScreenReader& screen) { return shows_text(screen, "--- Press any key"); });
    ASSERT_TRUE(term.wait_for(
        [&] { return term.output().find("\x1b[?2004h", prompt) != std::string::npos; },
        "paste mode at the pause"));
    if (c.paste) {
      term.paste("touch pasted\rtouch pasted-too\r");
    } else {
      term.send("\x03");
    }
    ASSERT_TRUE(term.wait_for_text("Total Size", 25));
    // The pause is over: the next keys are typed on the command line.
    term.send("ab");
    EXPECT_TRUE(term.wait_for([&] { return term.row_text(24) == padded("====> ab", 80); },
                              "the keys typed after the pause"));
    term.settle(200);
    EXPECT_FALSE(std::filesystem::exists(dir.file("pasted")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("pasted-too")));
    EXPECT_EQ(row_with(term, "--- Press any key"), 0) << term.screen_dump();
  }
}

// After the list moved up with the cursor on a row below its new end, what
// is typed and ESCAPE leave the rows below the list blank, and nothing runs.
TEST(EndToEnd, RowsBelowTheListStayBlank) {
  TempDir dir;
  for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT", "A4.TXT", "A5.TXT"}) dir.make_file(name);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.send("4");
  for (int i = 0; i < 5; ++i) term.send_key("DOWN");
  term.send("\r");
  // Two of the six lines are left on the screen (the status keeps its old
  // line number on this path).
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(5) == padded("", 80); }, "the list moved"));
  term.settle(100);
  term.send("touch typed-below");
  term.send_key("ESCAPE");
  term.settle(300);
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(term.row_text(row), padded("", 80)) << term.screen_dump();
  }
  term.send("\r");
  term.settle(300);
  EXPECT_FALSE(std::filesystem::exists(dir.file("typed-below")));
  EXPECT_EQ(row_with(term, "--- Press any key"), 0) << term.screen_dump();
}

TEST(EndToEnd, PrefixCommandsOnRealFiles) {
  TempDir dir;
  write_file(dir.file("keep.txt"), "kept\n");
  write_file(dir.file("victim.txt"), "gone\n");
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  // Sorted: "..", keep, victim on rows 3 to 5.
  term.send_key("F5");
  ASSERT_TRUE(term.wait_for_text("victim", 5));
  term.send_key("TAB");
  term.send_key("TAB");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_row() == 4 && term.cursor_col() == 1; },
                            "the cursor on the keep line"));
  term.send("cat /");
  term.send_key("TAB");
  term.send("rm /");
  ASSERT_TRUE(term.wait_for_text("rm /", 5));
  term.send("\r");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  EXPECT_GE(row_with(term, "kept"), 1) << term.screen_dump();
  term.send("x");
  ASSERT_TRUE(term.wait_for_text("Discarded", 5));
  EXPECT_EQ(term.row_text(4).substr(0, 1), "*");
  EXPECT_NE(term.row_text(4).find("5   "), std::string::npos);  // its size stays
  EXPECT_EQ(term.row_text(5).substr(0, 1), "*");
  EXPECT_EQ(term.row_text(5).substr(23, 38), " ** Discarded, Renamed or Relocated **");
  EXPECT_FALSE(std::filesystem::exists(dir.file("victim.txt")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("keep.txt")));
}

// CONFIRM ON on the real terminal: a swap is listed and flagged, a y typed
// with ENTER (before the question) does not count, n runs nothing, and
// only a y typed at the question runs the batch.
TEST(EndToEnd, ConfirmAsksBeforeASwapRuns) {
  TempDir dir;
  write_file(dir.file("a.txt"), "A");
  write_file(dir.file("b.txt"), "B");
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.send("confirm on\r");
  term.send_key("F5");
  ASSERT_TRUE(term.wait_for_text("b", 5));
  term.send_key("TAB");
  term.send_key("TAB");
  term.send("mv / b.txt");
  term.send_key("TAB");
  term.send("mv / a.txt");
  ASSERT_TRUE(term.wait_for_text("mv / a.txt", 5));
  term.send("\ry");
  ASSERT_TRUE(term.wait_for_text("Run 2 commands? (y/N)")) << term.screen_dump();
  EXPECT_GE(row_with(term, "a.txt: >>> mv " + real_path(dir.path()) + "/a.txt b.txt"), 1)
      << term.screen_dump();
  EXPECT_GE(row_with(term, "Swap: b.txt takes "), 1) << term.screen_dump();
  term.settle(200);
  EXPECT_EQ(read_file(dir.file("b.txt")), "B") << "the y typed ahead ran the batch";
  term.send("n");
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  EXPECT_EQ(term.row_text(5).substr(0, 10), "mv / a.txt");
  EXPECT_EQ(read_file(dir.file("a.txt")), "A");
  EXPECT_EQ(read_file(dir.file("b.txt")), "B");

  term.send("\r");
  ASSERT_TRUE(term.wait_for_text("Run 2 commands? (y/N)")) << term.screen_dump();
  term.send("y");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---")) << term.screen_dump();
  term.send("x");
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  // What the warning said: the second move undid the first, and b's text
  // is gone.
  EXPECT_EQ(read_file(dir.file("a.txt")), "A");
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.txt")));
}

// Hostile names typed at on the real terminal, through /bin/sh -c and then
// the resident shell: each copy reaches exactly its own file, and no name
// runs as code.
TEST(EndToEnd, HostileNamesReachOnlyTheirFiles) {
  TempDir dir;
  const std::vector<std::string> names = {"a;touch PWNED", "$(touch PWNED)",   "`touch PWNED`",
                                          "it's \"so\"",   "x\ntouch PWNED\n", "-rf",
                                          "bad\xff\xfe",   "esc\x1b[31m"};
  for (const std::string& name : names) write_file(dir.file(name), name);
  ASSERT_EQ(mkdir(dir.file("dest").c_str(), 0700), 0);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  for (bool resident : {false, true}) {
    SCOPED_TRACE(resident ? "INT2E ON" : "INT2E OFF");
    if (resident) {
      term.send("int2e on\r");
      ASSERT_TRUE(term.wait_for_text("Total Size", 25));
    }
    // Every row: "..", dest and the names, then back to the command line.
    term.send_key("TAB");
    for (size_t row = 0; row < names.size() + 2; ++row) {
      term.send("cp / dest/");
      term.send_key("TAB");
    }
    term.send("\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---")) << term.screen_dump();
    term.send("x");
    ASSERT_TRUE(term.wait_for_text("Total Size", 25));
    std::vector<std::string> copied = scan_order(dir.file("dest"));
    std::sort(copied.begin(), copied.end());
    std::vector<std::string> wanted = names;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(copied, wanted);
    for (const std::string& name : names) {
      EXPECT_EQ(read_file(dir.file("dest/" + name)), name);
      std::filesystem::remove(dir.file("dest/" + name));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("PWNED")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("dest/PWNED")));
  }
}

TEST(EndToEnd, UsersProfileSetsTheFirstScreen) {
  TempDir dir;
  TempDir user;
  dir.make_file("ZULU.TXT", 3);
  dir.make_file("ALPHA.TXT", 4);
  dir.make_file("MIKE.DOC", 5);
  dir.make_file("BRAVO.TXT", 6);
  dir.make_dir("SUBDIR");
  std::filesystem::create_directories(user.file("config/zenlo"));
  write_file(user.file("config/zenlo/PROFILE.ZNL"),
             "* set up by the test\r\n"
             "COLOR STATUS WHITE\r\n"
             "COLOR FILEAREA LIGHTCYAN\r\n"
             "TRANSLATE ON\r\n"
             "RESERVED1 Reserved by the profile\r\n"
             "DEF F9 CMND QUERY F*\r\n"
             "touch profile-ran\r\n"
             "SNAME\r\n");
  PtyOptions options = in_dir(dir);
  options.env = {{"XDG_CONFIG_HOME", user.file("config")}};
  PtyTerminal term(options);
  ASSERT_TRUE(wait_for_list(term));

  // A host command of the profile ran, and the first paint covers its echo.
  EXPECT_TRUE(std::filesystem::exists(dir.file("profile-ran")));
  EXPECT_EQ(row_with(term, ">>>"), 0) << term.screen_dump();
  EXPECT_EQ(term.row_text(23), padded("Reserved by the profile", 80));
  EXPECT_EQ(term.color_at(1, 23), GREEN);
  EXPECT_EQ(term.color_at(15, 25), WHITE);

  // Unsorted, in lower case (directories as they are), in the file-area colour.
  std::vector<std::string> expected;
  for (const std::string& name : scan_order(dir.path())) {
    if (name == "PROFILE.ZNL" || name == "profile-ran") continue;
    std::string shown = name.substr(0, name.find('.'));
    if (name != "SUBDIR") std::transform(shown.begin(), shown.end(), shown.begin(), ::tolower);
    expected.push_back(shown);
  }
  std::vector<std::string> listed;
  for (int row = 3; row <= 22; ++row) {
    std::string part = term.row_text(row).substr(10, 9);
    part.erase(part.find_last_not_of(' ') + 1);
    if (part.empty() || part == ".." || part == "profile" || part == "profile-r") continue;
    listed.push_back(part);
    EXPECT_EQ(term.color_at(11, row), LIGHTCYAN) << "row " << row;
  }
  EXPECT_EQ(listed, expected) << term.screen_dump();

  // The bound key runs its command: the listing on the plain screen.
  term.send_key("F9");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  EXPECT_GE(row_with(term, "Key        Functions       Args"), 1) << term.screen_dump();
  EXPECT_GE(row_with(term, "F9         CMND            QUERY F*"), 1) << term.screen_dump();
  EXPECT_GE(row_with(term, "F3         QUIT"), 1) << term.screen_dump();
  EXPECT_EQ(row_with(term, "ENTER"), 0) << term.screen_dump();
  term.send("x");
  EXPECT_TRUE(term.wait_for_text("Reserved by the profile", 23));
}

TEST(EndToEnd, ProfileHereRunsOnlyAsAllowed) {
  TempDir dir;
  TempDir user;
  PtyOptions options = in_dir(dir);
  options.env = {{"XDG_CONFIG_HOME", user.file("config")}, {"XDG_DATA_HOME", user.file("data")}};
  auto start = [&](std::vector<std::string> args) {
    PtyOptions these = options;
    these.args = std::move(args);
    return std::make_unique<PtyTerminal>(these);
  };
  auto quit = [](PtyTerminal& term) {
    term.send_key("F3");
    EXPECT_EQ(term.wait_exit(), 0);
  };
  const std::string profile = "RESERVED1 profile of this directory\ntouch first-marker\n";
  write_file(dir.file("PROFILE.ZNL"), profile);

  {
    // A stranger's profile: nothing of it runs, and the status line says why.
    auto term = start({});
    ASSERT_TRUE(term->wait_for_text(PROFILE_NOT_ALLOWED_NOTICE, 25));
    EXPECT_FALSE(std::filesystem::exists(dir.file("first-marker")));
    EXPECT_EQ(row_with(*term, "profile of this directory"), 0);
    term->send_key("DOWN");
    EXPECT_TRUE(term->wait_for_text("Line = 1", 25));
    quit(*term);
  }
  {
    auto term = start({"--allow"});
    ASSERT_TRUE(term->wait_for_text("Allow this profile? [y/N]"));
    term->send("y\r");
    EXPECT_EQ(term->wait_exit(), 0);
    EXPECT_TRUE(shows_text(*term, "zenlo: allowed " + real_path(dir.path()) + "/PROFILE.ZNL"))
        << term->screen_dump();
  }
  {
    auto term = start({});
    ASSERT_TRUE(term->wait_for_text("profile of this directory", 23));
    EXPECT_TRUE(std::filesystem::exists(dir.file("first-marker")));
    quit(*term);
  }
  {
    // Changed since it was allowed: a stranger's again.
    write_file(dir.file("PROFILE.ZNL"), profile + "touch second-marker\n");
    auto term = start({});
    ASSERT_TRUE(term->wait_for_text(PROFILE_CHANGED_NOTICE, 25));
    EXPECT_FALSE(std::filesystem::exists(dir.file("second-marker")));
    quit(*term);
  }
  {
    write_file(dir.file("PROFILE.ZNL"), profile);
    auto term = start({"--deny"});
    EXPECT_EQ(term->wait_exit(), 0);
    EXPECT_TRUE(shows_text(*term, "zenlo: denied ")) << term->screen_dump();
    term = start({"--deny"});
    EXPECT_EQ(term->wait_exit(), 0);
    EXPECT_TRUE(shows_text(*term, "/PROFILE.ZNL was not allowed")) << term->screen_dump();
    std::filesystem::remove(dir.file("first-marker"));
    term = start({});
    ASSERT_TRUE(term->wait_for_text(PROFILE_NOT_ALLOWED_NOTICE, 25));
    EXPECT_FALSE(std::filesystem::exists(dir.file("first-marker")));
    quit(*term);
  }
}

TEST(EndToEnd, AllowShowsTheProfileAndAsksOnATerminal) {
  TempDir dir;
  TempDir user;
  const std::string path = real_path(dir.path()) + "/PROFILE.ZNL";
  auto start = [&](std::vector<std::string> args, bool stdin_null = false) {
    PtyOptions options = in_dir(dir);
    options.env = {{"XDG_CONFIG_HOME", user.file("config")}, {"XDG_DATA_HOME", user.file("data")}};
    options.args = std::move(args);
    options.stdin_null = stdin_null;
    return std::make_unique<PtyTerminal>(options);
  };
  auto allowed = [&] {
    return read_file(user.file("data/zenlo/allowed")).find(path) != std::string::npos;
  };
  // A tab is shown as ^I; the bell and the clearing of the screen that
  // cat would let through are refused, so no question is asked.
  write_file(dir.file("PROFILE.ZNL"), "COLOR status\twhite\r\n* \x1b[2J\x07\n");
  {
    auto term = start({"--allow"});
    EXPECT_EQ(term->wait_exit(), 1);
    EXPECT_TRUE(shows_text(*term, "    1  COLOR status^Iwhite\r\n    2  * ^[[2J^G\r\n"))
        << term->screen_dump();
    EXPECT_TRUE(shows_text(*term,
                           "zenlo: line 2 of PROFILE.ZNL holds a control character (^[), "
                           "so it would not run"))
        << term->screen_dump();
    EXPECT_GT(term->first_shown([](const ScreenReader& screen) {
      return shows_text(screen, "Allow this profile?");
    }),
              term->output().size());
    EXPECT_EQ(term->bells(), 0);
    EXPECT_FALSE(allowed());
  }

  write_file(dir.file("PROFILE.ZNL"), "COLOR status white\n");
  for (const char* answer : {"\r", "n\r", "no\r", "yess\r", "\x04"}) {
    SCOPED_TRACE(answer);
    auto term = start({"--allow"});
    ASSERT_TRUE(term->wait_for_text("Allow this profile? [y/N]"));
    EXPECT_TRUE(shows_text(*term, path + ":\r\n    1  COLOR status white\r\n"))
        << term->screen_dump();
    term->send(answer);
    EXPECT_EQ(term->wait_exit(), 1);
    EXPECT_TRUE(shows_text(*term, "zenlo: " + path + " was not allowed")) << term->screen_dump();
    EXPECT_FALSE(allowed());
  }
  {
    auto term = start({"--allow"});
    ASSERT_TRUE(term->wait_for_text("Allow this profile? [y/N]"));
    term->send("Yes\r");
    EXPECT_EQ(term->wait_exit(), 0);
    EXPECT_TRUE(allowed());
  }
  // Not asked: with --yes, or when standard input is no terminal.
  for (bool stdin_null : {false, true}) {
    SCOPED_TRACE(stdin_null ? "no terminal" : "--yes");
    ASSERT_EQ(unlink(user.file("data/zenlo/allowed").c_str()), 0);
    auto term = stdin_null ? start({"--allow"}, true) : start({"--allow", "--yes"});
    EXPECT_EQ(term->wait_exit(), 0);
    EXPECT_TRUE(shows_text(*term, "    1  COLOR status white\r\n")) << term->screen_dump();
    EXPECT_GT(term->first_shown([](const ScreenReader& screen) {
      return shows_text(screen, "Allow this profile?");
    }),
              term->output().size());
    EXPECT_TRUE(shows_text(*term, "zenlo: allowed " + path)) << term->screen_dump();
    EXPECT_TRUE(allowed());
  }
}

TEST(EndToEnd, ChooseDirHandsTheDirectoryBackOnQuitOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string file;  // where the directory is to be written
  };
  for (bool quit : {true, false}) {
    TempDir dir;
    dir.make_dir("sub dir");
    const Case cases[] = {
        {{"--choose-dir", dir.file("chosen")}, dir.file("chosen")},
        // A relative name is taken from where Zenlo started.
        {{"--choose-dir=chosen-here"}, dir.file("chosen-here")},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args[0] + (quit ? ", QUIT" : ", SIGTERM"));
      write_file(c.file, "before\n");
      PtyOptions options = in_dir(dir);
      options.args = c.args;
      PtyTerminal term(options);
      ASSERT_TRUE(wait_for_list(term));
      term.send("cd \"sub dir\"\r");
      ASSERT_TRUE(term.wait_for_text("sub dir", 1));
      if (quit) {
        term.send("quit\r");
        EXPECT_EQ(term.wait_exit(), 0);
      } else {
        term.signal(SIGTERM);
        term.wait_exit();
      }
      std::ifstream in(c.file, std::ios::binary);
      std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (quit) {
        EXPECT_EQ(written, real_path(dir.file("sub dir")) + "\n");
        struct stat info;
        ASSERT_EQ(stat(c.file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
      } else {
        EXPECT_EQ(written, "before\n");
      }
      // The temporary file of the replacement is gone.
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".zenlo-", 0), std::string::npos);
      }
    }
  }
}

// Zenlo sits in /proc/<pid> when that process ends: the directory is lost,
// and QUIT still leaves, handing back the nearest directory above it that
// is still there, with status 0.
TEST(EndToEnd, QuitFromALostDirectoryHandsBackItsNearestAncestor) {
  TempDir dir;
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  PtyOptions options;
  options.dir = "/proc/" + std::to_string(child);
  options.args = {"--choose-dir", dir.file("chosen")};
  PtyTerminal term(options);
  ASSERT_TRUE(term.wait_for_text("Path = /proc/" + std::to_string(child), 1));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  term.send("quit\r");
  EXPECT_EQ(term.wait_exit(), 0) << term.screen_dump();
  EXPECT_EQ(read_file(dir.file("chosen")), "/proc\n");
}

TEST(EndToEnd, ProfileBesideTheProgramFoundThroughTheSystem) {
  // A copy of the program in its own directory, started by a bare name, so
  // its directory comes from the system and not from argv[0].
  TempDir bin;
  TempDir dir;
  std::filesystem::copy_file(ZENLO_BINARY, bin.file("zenlo"));
  chmod(bin.file("zenlo").c_str(), 0755);
  write_file(bin.file("PROFILE.ZNL"), "RESERVED1 beside the program\n");
  PtyOptions options = in_dir(dir);
  options.program = bin.file("zenlo");
  options.argv0 = "zenlo";
  PtyTerminal term(options);
  ASSERT_TRUE(wait_for_list(term));
  EXPECT_EQ(term.row_text(23), padded("beside the program", 80));
}

// --- The terminal's modes and colours --------------------------------------

namespace {

// What xterm-256color's terminfo gives for these (infocmp).
const std::string SGR0 = "\x1b(B\x1b[m";
const std::string CURSOR_BLOCK_SEQ = "\x1b[2 q";
const std::string CURSOR_UNDERLINE_SEQ = "\x1b[4 q";
const std::string CURSOR_RESET_SEQ = "\x1b[2 q";  // Se
const std::string ALT_ON = "\x1b[?1036h";
const std::string ALT_OFF = "\x1b[?1036l";
const std::string PASTE_ON = "\x1b[?2004h";
const std::string PASTE_OFF = "\x1b[?2004l";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c > 0x7e) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

TEST(EndToEnd, NoAlternateScreenAfterStartUp) {
  for (const char* type :
       {"xterm", "xterm-256color", "tmux-256color", "screen", "screen-256color"}) {
    SCOPED_TRACE(type);
    TempDir dir;
    dir.make_file("ONE.TXT", 1);
    PtyOptions options = in_dir(dir);
    options.env = {{"TERM", type}};
    PtyTerminal term(options);
    ASSERT_TRUE(wait_for_list(term));
    size_t started = term.output().size();
    // Twice to the plain screen and back: a host command, an error.
    term.send("echo one\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    term.send("x");
    ASSERT_TRUE(
        term.wait_for([&] { return term.row_text(24) == padded("====>", 80); }, "the list"));
    term.send("COLOR foo bar\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    term.send("x");
    ASSERT_TRUE(
        term.wait_for([&] { return term.row_text(24) == padded("====>", 80); }, "the list"));
    term.send_key("F3");
    EXPECT_EQ(term.wait_exit(), 0);
    std::string after = term.output().substr(started);
    EXPECT_FALSE(has(after, "\x1b[?1049")) << printable(after);
    EXPECT_FALSE(has(after, "\x1b[?47")) << printable(after);
  }
}

TEST(EndToEnd, EveryWayOutGivesTheTerminalBack) {
  struct Case {
    const char* label;
    int sig;  // 0: the QUIT key
    bool during_command = false;
  };
  // Every signal whose default action ends the process, a few of each kind.
  const Case cases[] = {
      {"F3", 0},
      {"TERM", SIGTERM},
      {"HUP", SIGHUP},
      {"TERM", SIGTERM, true},
      {"HUP", SIGHUP, true},
      {"ABRT", SIGABRT},
      {"QUIT", SIGQUIT},
      {"SEGV", SIGSEGV},
      {"USR1", SIGUSR1},
      {"PIPE", SIGPIPE},
      {"ALRM", SIGALRM},
      {"XFSZ", SIGXFSZ},
      {"ABRT", SIGABRT, true},
      {"a real-time signal", SIGRTMIN + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.make_file("ONE.TXT", 1);
    PtyTerminal term(in_dir(dir));
    ASSERT_TRUE(wait_for_list(term));
    const std::string& start = term.output();
    EXPECT_TRUE(has(start, ALT_ON)) << printable(start);
    EXPECT_TRUE(has(start, PASTE_ON)) << printable(start);
    EXPECT_TRUE(has(start, CURSOR_UNDERLINE_SEQ)) << printable(start);

    // Insert mode shows the block cursor, which the exit must undo.
    term.send_key("INSERT");
    ASSERT_TRUE(term.wait_for_text("Insert    ", 25));
    ASSERT_TRUE(
        term.wait_for([&] { return has(term.output(), CURSOR_BLOCK_SEQ); }, "the block cursor"));
    if (c.during_command) {
      // The plain screen is green and the command has the terminal's mode.
      term.send("sleep 600\r");
      ASSERT_TRUE(wait_for_descendant(term, "sleep"));
    }
    size_t before_exit = term.output().size();

    if (c.sig == 0) {
      term.send_key("F3");
    } else {
      term.signal(c.sig);
    }
    EXPECT_EQ(term.wait_exit(), c.sig == 0 ? 0 : 128 + c.sig);
    EXPECT_TRUE(term.in_line_mode());
    std::string tail = term.output().substr(before_exit);
    for (const std::string& part : {SGR0, CURSOR_RESET_SEQ, ALT_OFF, PASTE_OFF}) {
      EXPECT_TRUE(has(tail, part)) << printable(part) << " missing from " << printable(tail);
    }
    if (c.sig != 0) {
      // One line says why, after the terminal is given back.
      std::string name = sigabbrev_np(c.sig) != nullptr ? std::string("SIG") + sigabbrev_np(c.sig)
                                                        : "signal " + std::to_string(c.sig);
      const std::string says = "zenlo: ended by " + name + " (";
      EXPECT_TRUE(shows_text(term, says)) << term.screen_dump();
      const size_t line =
          term.first_shown([&](const ScreenReader& screen) { return shows_text(screen, says); });
      const size_t off = tail.find(PASTE_OFF);
      EXPECT_TRUE(off != std::string::npos && line > before_exit + off) << printable(tail);
    }
    if (c.sig == 0) {
      // Attributes are reset after the banner, so the shell does not go on in green.
      const size_t banner = term.first_shown(
          [](const ScreenReader& screen) { return shows_text(screen, BANNER_TEXT); });
      ASSERT_LE(banner, term.output().size()) << term.screen_dump();
      EXPECT_NE(term.output().find(SGR0, banner), std::string::npos) << printable(tail);
    }
  }
}

TEST(EndToEnd, AnUncaughtExceptionGivesTheTerminalBack) {
  PtyOptions options;
  options.program = THROWING_RUN_BINARY;
  PtyTerminal term(options);
  EXPECT_EQ(term.wait_exit(), 128 + SIGABRT);
  EXPECT_TRUE(term.in_line_mode());
  const std::string& output = term.output();
  size_t taken = output.find(PASTE_ON);
  ASSERT_NE(taken, std::string::npos) << printable(output);
  for (const std::string& part : {SGR0, ALT_OFF, PASTE_OFF}) {
    EXPECT_NE(output.find(part, taken), std::string::npos)
        << printable(part) << " missing from " << printable(output);
  }
  EXPECT_TRUE(shows_text(term, "zenlo: ended by an uncaught exception: std::bad_alloc\r\n"))
      << term.screen_dump();
}

TEST(EndToEnd, StopAndContinueSetTheModeAgainAndRepaint) {
  struct Case {
    const char* label;
    int stop_signal;
  };
  // SIGTSTP is discarded for the program's orphaned process group here; its
  // handler still gives the terminal back first, as for a real stop.
  const Case cases[] = {{"SIGSTOP", SIGSTOP}, {"SIGTSTP", SIGTSTP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.make_file("ONE.TXT", 1);
    PtyTerminal term(in_dir(dir));
    ASSERT_TRUE(wait_for_list(term));
    term.send("ab");
    ASSERT_TRUE(term.wait_for_text("====> ab", 24));

    size_t before_stop = term.output().size();
    term.signal(c.stop_signal);
    if (c.stop_signal == SIGTSTP) {
      // Given back, then taken again at once since the stop was discarded.
      ASSERT_TRUE(term.wait_for(
          [&] {
            size_t off = term.output().find(PASTE_OFF, before_stop);
            if (off == std::string::npos) return false;
            size_t on = term.output().find(PASTE_ON, off);
            return on != std::string::npos &&
                   shows_text(*term.replay(on, std::string::npos), "Total Size");
          },
          "the terminal given back, taken again and repainted"));
    }
    // Whoever has the terminal meanwhile puts it in line mode.
    term.set_line_mode();
    size_t before = term.output().size();
    term.signal(SIGCONT);
    ASSERT_TRUE(term.wait_for(
        [&] {
          return !term.in_line_mode() &&
                 shows_text(*term.replay(before, std::string::npos), "Total Size");
        },
        "raw mode and a repaint"));
    EXPECT_TRUE(has(term.output().substr(before), PASTE_ON));
    // Keys arrive raw again, one at a time without echo; the repaint sent
    // the cursor home, so the key overwrites the first typed character.
    term.send("c");
    EXPECT_TRUE(term.wait_for_text("====> cb ", 24));
    EXPECT_TRUE(term.running());
  }
}

// Ctrl-Z during a host command stops the command and Zenlo with it: the
// shell that goes on meanwhile gets its colours and Alt mode back (the
// terminal's mode is the command's and stays), and the continued command
// and the pause are green again. The stop itself is discarded here, as for
// any orphaned process group, so the continue follows at once.
TEST(EndToEnd, AStopDuringAHostCommandGivesTheColoursBack) {
  TempDir dir;
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.send("sleep 600\r");
  ASSERT_TRUE(wait_for_descendant(term, "sleep"));
  size_t before_stop = term.output().size();
  term.send("\x1a");
  ASSERT_TRUE(term.wait_for(
      [&] {
        std::string tail = term.output().substr(before_stop);
        size_t off = tail.find(ALT_OFF);
        return has(tail, SGR0) && off != std::string::npos &&
               tail.find(ALT_ON, off) != std::string::npos;
      },
      "colours and Alt mode given back, then taken again"));
  EXPECT_TRUE(term.in_line_mode());
  term.send("\x03");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  int row = row_with(term, "--- Press");
  EXPECT_EQ(term.color_at(1, row), GREEN);
  EXPECT_EQ(term.ansi_background_at(1, row), 0);
  term.send("x");
  EXPECT_TRUE(term.wait_for_text("Total Size", 25));
}

TEST(EndToEnd, NoColorDrawsInDefaultColoursWithBoldForBright) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> env;
    bool colours;
  };
  const Case cases[] = {
      {"NO_COLOR unset", {}, true},
      {"NO_COLOR=1", {{"NO_COLOR", "1"}}, false},
      {"NO_COLOR empty", {{"NO_COLOR", ""}}, true},
  };
  struct Cell {
    int col, row, color;
  };
  const Cell cells[] = {
      {1, 1, WHITE},       // header
      {2, 2, GREEN},       // column titles
      {11, 3, YELLOW},     // the file area
      {1, 24, MAGENTA},    // the arrow
      {1, 25, LIGHTBLUE},  // the mode
      {15, 25, RED},       // the status
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.make_file("ONE.TXT", 1);
    PtyOptions options = in_dir(dir);
    options.env = c.env;
    PtyTerminal term(options);
    ASSERT_TRUE(wait_for_list(term));
    for (const Cell& cell : cells) {
      SCOPED_TRACE("row " + std::to_string(cell.row) + " col " + std::to_string(cell.col));
      ASSERT_NE(term.cell_text(cell.col, cell.row), " ") << term.screen_dump();
      if (c.colours) {
        EXPECT_EQ(term.color_at(cell.col, cell.row), cell.color);
        EXPECT_FALSE(term.bold_at(cell.col, cell.row));
      } else {
        EXPECT_EQ(term.ansi_color_at(cell.col, cell.row), -1);
        EXPECT_EQ(term.bold_at(cell.col, cell.row), cell.color >= 8);
      }
    }
    // The plain screen is green on black only with colours: the output and
    // the pause prompt.
    term.send("echo plain-text\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    for (const char* text : {"plain-text", "--- Press"}) {
      SCOPED_TRACE(text);
      int row = row_with(term, text);
      ASSERT_GT(row, 0);
      if (c.colours) {
        EXPECT_EQ(term.color_at(1, row), GREEN);
      } else {
        EXPECT_EQ(term.ansi_color_at(1, row), -1);
      }
      EXPECT_EQ(term.ansi_background_at(1, row), c.colours ? 0 : -1);
    }
  }
}

TEST(EndToEnd, CtrlCDuringAHostCommandGoesToTheCommand) {
  TempDir dir;
  dir.make_file("ONE.TXT", 1);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  term.send("sleep 600\r");
  // Once sleep runs, the terminal is in its normal mode, where Ctrl-C is the
  // interrupt, and sleep has the default action for it.
  ASSERT_TRUE(wait_for_descendant(term, "sleep"));
  EXPECT_TRUE(term.in_line_mode());
  term.send("\x03");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  EXPECT_TRUE(term.running());
  term.send("x");
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  EXPECT_TRUE(term.wait_for([&] { return term.row_text(24) == padded("====>", 80); },
                            "a cleared command line"));
  EXPECT_TRUE(term.running());
}

// Ctrl-C during a batch of prefix commands: the command it ends is the last
// one, INT2E OFF and ON. The lines that ran keep their run mark, the others
// their commands. A command that takes the interrupt itself (its shell's
// trap) and exits 0 lets the batch go on.
TEST(EndToEnd, CtrlCStopsTheBatchOfPrefixCommands) {
  TempDir dir;
  for (const char* name : {"a", "b", "c"}) dir.make_file(name);
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  // Sorted: "..", a, b, c on rows 3 to 6.
  term.send_key("F5");
  ASSERT_TRUE(term.wait_for_text("c", 6));
  // Ctrl-C in the list is the repaint request: it puts the cursor on the
  // command line.
  auto to_command_line = [&] {
    term.send("\x03");
    EXPECT_TRUE(term.wait_for([&] { return term.cursor_row() == 24 && term.cursor_col() == 7; },
                              "the cursor on the command line"));
  };
  // Runs what the lines hold, presses Ctrl-C once sleep runs, and ends the
  // pause.
  auto run_and_interrupt = [&] {
    term.send("\r");
    EXPECT_TRUE(wait_for_descendant(term, "sleep"));
    term.send("\x03");
    EXPECT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    term.send("x");
    EXPECT_TRUE(term.wait_for_text("Total Size", 25));
  };
  // Types the commands on rows 4, 5 and 6.
  auto type_batch = [&](const std::vector<std::string>& commands) {
    to_command_line();
    term.send_key("TAB");
    for (const std::string& command : commands) {
      term.send_key("TAB");
      term.send(command);
    }
  };
  const std::string command = "sleep 600; touch /N.ran";
  for (bool resident : {false, true}) {
    SCOPED_TRACE(resident ? "INT2E ON" : "INT2E OFF");
    if (resident) {
      to_command_line();
      term.send("int2e on\r");
      ASSERT_TRUE(term.wait_for_text("Total Size", 25));
    }
    type_batch({command, command, command});
    run_and_interrupt();
    EXPECT_EQ(scan_order(dir.path()).size(), 3u) << term.screen_dump();
    EXPECT_EQ(term.row_text(4).substr(0, 1), "*") << term.screen_dump();
    EXPECT_EQ(term.row_text(5).substr(0, command.size()), command);
    EXPECT_EQ(term.row_text(6).substr(0, command.size()), command);
    // The lines that did not run run with the next ENTER.
    run_and_interrupt();
    EXPECT_EQ(term.row_text(5).substr(0, 1), "*") << term.screen_dump();
    EXPECT_EQ(term.row_text(6).substr(0, command.size()), command);
    run_and_interrupt();
    EXPECT_EQ(term.row_text(6).substr(0, 1), "*") << term.screen_dump();
    EXPECT_EQ(scan_order(dir.path()).size(), 3u) << term.screen_dump();
  }
  to_command_line();
  term.send("int2e off\r");
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  type_batch({"trap 'exit 0' INT; sleep 600; : /", "touch /N.ran", "touch /N.ran"});
  run_and_interrupt();
  EXPECT_TRUE(std::filesystem::exists(dir.file("b..ran"))) << term.screen_dump();
  EXPECT_TRUE(std::filesystem::exists(dir.file("c..ran")));
  EXPECT_TRUE(term.running());
}

// The resident shell on a real terminal: Ctrl-C stops the whole command line
// and the shell keeps its variables; a command that redefines what the shell
// reports with cannot hold Zenlo; every command runs in the listed directory.
TEST(EndToEnd, ResidentShellOnTheTerminal) {
  TempDir dir;
  dir.make_dir("sub");
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  auto run = [&](const std::string& line, const std::string& shows) {
    term.send(line + "\r");
    EXPECT_TRUE(term.wait_for_text("--- Press any key to continue ---")) << line;
    if (!shows.empty()) {
      EXPECT_GE(row_with(term, shows), 1) << line << "\n" << term.screen_dump();
    }
    term.send("x");
    EXPECT_TRUE(term.wait_for_text("Total Size", 25)) << line;
  };
  term.send("int2e on\r");
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  run("X=kept; printf() { :; }; echo() { :; }", "");
  term.send("sleep 600; touch RAN\r");
  ASSERT_TRUE(wait_for_descendant(term, "sleep"));
  term.send("\x03");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  term.send("x");
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  run("command printf 'X=%s\\n' \"$X\"", "X=kept");
  term.send("cd sub\r");
  ASSERT_TRUE(term.wait_for_text("/sub/", 1));
  run("pwd", real_path(dir.path()) + "/sub");
  EXPECT_FALSE(std::filesystem::exists(dir.file("RAN")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("sub/RAN")));
  EXPECT_TRUE(term.running());
}

// The host subset's shell takes the terminal's foreground; killed, it cannot
// give it back, and Zenlo takes it back itself.
TEST(EndToEnd, TakesTheTerminalBackFromAKilledHostSubset) {
  TempDir dir;
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  ASSERT_TRUE(enter_host_subset(term));
  term.send("kill -9 $$\r");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  term.send("x");
  EXPECT_TRUE(term.wait_for_text("Total Size", 25));
  EXPECT_TRUE(term.running());
}

// Started from a shell with job control, as a user starts it, Zenlo is a
// job of its own beside that shell. Ended while the host subset's shell
// holds the terminal's foreground, it still ends (it is not stopped for
// giving the terminal back from the background) and the terminal is left
// in line mode with the modes off.
TEST(EndToEnd, AnEndDuringTheHostSubsetEndsIt) {
  TempDir dir;
  PtyOptions options = in_dir(dir);
  options.program = "/bin/sh";
  options.argv0 = "sh";
  options.args = {"-mc", "\"$0\"; exit $?", ZENLO_BINARY};
  PtyTerminal term(options);
  ASSERT_TRUE(wait_for_list(term));
  ASSERT_TRUE(enter_host_subset(term));
  size_t before_end = term.output().size();
  term.send("kill -TERM $PPID\r");
  EXPECT_EQ(term.wait_exit(), 128 + SIGTERM);
  EXPECT_TRUE(term.in_line_mode());
  std::string tail = term.output().substr(before_end);
  for (const std::string& part : {SGR0, ALT_OFF, PASTE_OFF}) {
    EXPECT_TRUE(has(tail, part)) << printable(part) << " missing from " << printable(tail);
  }
}

// A host command that stops itself (an interactive shell's suspend) would
// hold the terminal with nobody to read it. Zenlo stops with it, as a job of
// the shell that started Zenlo (here that stop is discarded, the group being
// orphaned), and on continuing hands the terminal back and continues it.
TEST(EndToEnd, AHostCommandThatStopsItselfGoesOn) {
  TempDir dir;
  PtyTerminal term(in_dir(dir));
  ASSERT_TRUE(wait_for_list(term));
  ASSERT_TRUE(enter_host_subset(term));
  term.send("kill -STOP $$\r");
  term.settle(300);
  term.send("echo back-$((20 + 22))\r");
  ASSERT_TRUE(term.wait_for_text("back-42"));
  term.send("exit\r");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  term.send("x");
  EXPECT_TRUE(term.wait_for_text("Total Size", 25));
}

// A stop sent to Zenlo alone (kill -TSTP) while the host subset's shell,
// in a process group of its own, holds the terminal: Zenlo runs as a job of
// a shell with job control, which takes the terminal back when its job
// stops and hands it to Zenlo's group at fg. The subset's shell must not be
// left in the background by that (bash then ends on its next read, dash
// stops for good): after the continue it still answers, and when it exits
// Zenlo repaints its list.
TEST(EndToEnd, AStopOfZenloAloneLeavesTheHostSubsetGoing) {
  for (const std::string shell : {"bash", "dash"}) {
    SCOPED_TRACE(shell);
    TempDir dir;
    PtyOptions options = in_dir(dir);
    options.program = "/bin/sh";
    options.argv0 = "sh";
    // The job continued at once when it stops, as its user would.
    options.args = {"-mc", "\"$0\" || fg", ZENLO_BINARY};
    options.env = {{"SHELL", "/bin/" + shell}};
    PtyTerminal term(options);
    ASSERT_TRUE(wait_for_list(term));
    ASSERT_TRUE(enter_host_subset(term, shell));
    const pid_t zenlo = term.descendant_pid("zenlo");
    ASSERT_GT(zenlo, 0);
    kill(zenlo, SIGTSTP);
    ASSERT_TRUE(term.wait_for([&] { return !signal_pending(zenlo, SIGTSTP); }, "the stop taken"));
    term.settle(300);
    kill(zenlo, SIGCONT);
    term.settle(300);
    // Two commands: a shell in the background may still finish a read it
    // had begun.
    term.send("echo back-$((20 + 22))\r");
    ASSERT_TRUE(term.wait_for_text("back-42"));
    term.send("echo again-$((40 + 3))\r");
    ASSERT_TRUE(term.wait_for_text("again-43"));
    term.send("exit\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    term.send("x");
    EXPECT_TRUE(term.wait_for_text("Total Size", 25));
  }
}

// Some terminals' capabilities carry tputs padding ("$<2>" in vt100's);
// what a signal's end writes holds none of it as text.
TEST(EndToEnd, AnEndWritesNoPaddingAsText) {
  TempDir dir;
  PtyOptions options = in_dir(dir);
  options.env = {{"TERM", "vt100"}};
  PtyTerminal term(options);
  ASSERT_TRUE(wait_for_list(term));
  size_t before_end = term.output().size();
  term.signal(SIGTERM);
  EXPECT_EQ(term.wait_exit(), 128 + SIGTERM);
  std::string tail = term.output().substr(before_end);
  EXPECT_TRUE(has(tail, ALT_OFF)) << printable(tail);
  EXPECT_FALSE(has(tail, "$<")) << printable(tail);
}

// A command may leave the cursor hidden. Zenlo shows it again in every
// shape, also where "very visible" only changes a visible cursor (screen's
// cvvis), and an end during such a command gives the shell a visible
// cursor, also where the terminal resets the shape with a string of its own.
TEST(EndToEnd, TheCursorShowsAgainAfterACommandHidIt) {
  const std::string hide = "printf '\\033[?25l'";
  for (const char* term_name : {"screen", "xterm-256color", "linux"}) {
    SCOPED_TRACE(term_name);
    TempDir dir;
    PtyOptions options = in_dir(dir);
    options.env = {{"TERM", term_name}};
    PtyTerminal term(options);
    ASSERT_TRUE(wait_for_list(term));
    term.send_key("INSERT");
    ASSERT_TRUE(term.wait_for_text("Insert    ", 25));
    term.send(hide + "\r");
    ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
    term.send("x");
    ASSERT_TRUE(term.wait_for_text("Total Size", 25));
    EXPECT_TRUE(term.wait_for([&] { return term.cursor_visible(); }, "the block cursor shown"));
    EXPECT_TRUE(term.wait_for_text("Insert    ", 25));

    term.send(hide + "; sleep 600\r");
    ASSERT_TRUE(wait_for_descendant(term, "sleep"));
    ASSERT_TRUE(term.wait_for([&] { return !term.cursor_visible(); }, "the cursor hidden"));
    term.signal(SIGTERM);
    EXPECT_EQ(term.wait_exit(), 128 + SIGTERM);
    EXPECT_TRUE(term.cursor_visible()) << printable(term.output());
  }
}
