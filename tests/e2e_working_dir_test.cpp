// The real program on a pseudo-terminal, its directory renamed from
// outside: it runs nothing until the screen shows where commands act.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty_terminal.h"
#include "support/zenlo_fixture.h"

TEST(EndToEndWorkingDir, RenamedFromOutsideTheNewFileSurvives) {
  TempDir dir;
  char buffer[PATH_MAX];
  const std::string top = realpath(dir.path().c_str(), buffer) != nullptr ? buffer : dir.path();
  dir.make_dir("shown");
  std::ofstream(top + "/shown/a.txt") << "old\n";
  PtyOptions options;
  options.dir = top + "/shown";
  options.argv0 = "/nonexistent-zenlo-dir/zenlo";
  PtyTerminal term(options);
  ASSERT_TRUE(term.wait_for_text("Total Size", 25));
  // Sorted by name: "..", then a.txt on row 4.
  term.send_key("F5");
  ASSERT_TRUE(
      term.wait_for([&] { return term.row_text(4).substr(10, 1) == "a"; }, "a.txt on row 4"));

  ASSERT_EQ(rename((top + "/shown").c_str(), (top + "/shown.old").c_str()), 0);
  ASSERT_EQ(mkdir((top + "/shown").c_str(), 0755), 0);
  std::ofstream(top + "/shown/a.txt") << "new\n";

  term.send_key("TAB");
  term.send_key("TAB");
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_row() == 4 && term.cursor_col() == 1; },
                            "the cursor on the a.txt line"));
  const int bells = term.bells();
  term.send("rm\r");
  ASSERT_TRUE(term.wait_for_text("Path = " + top + "/shown.old/*", 1));
  EXPECT_GT(term.bells(), bells);
  EXPECT_TRUE(std::filesystem::exists(top + "/shown/a.txt"));
  EXPECT_TRUE(std::filesystem::exists(top + "/shown.old/a.txt"));

  // ENTER again: the command runs on the file listed.
  term.send("\r");
  ASSERT_TRUE(term.wait_for_text("--- Press any key to continue ---"));
  term.send("x");
  term.send_key("F3");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_FALSE(std::filesystem::exists(top + "/shown.old/a.txt"));
  EXPECT_TRUE(std::filesystem::exists(top + "/shown/a.txt"));
}
