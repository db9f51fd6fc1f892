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

TEST(EndToEndWorkingDir, ChooseDirHandsBackTheDirectoryZenloIsIn) {
  // The listed directory changed from outside just before QUIT; no command
  // ran since, so only the hand-back itself can notice.
  struct Case {
    const char* what;
    bool removed;  // removed and made anew, rather than renamed
  };
  for (const Case& c : {Case{"renamed", false}, Case{"removed", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    char buffer[PATH_MAX];
    const std::string top = realpath(dir.path().c_str(), buffer) != nullptr ? buffer : dir.path();
    dir.make_dir("shown");
    const std::string chosen = top + "/chosen";
    std::ofstream(chosen) << "before\n";
    PtyOptions options;
    options.dir = top + "/shown";
    options.argv0 = "/nonexistent-zenlo-dir/zenlo";
    options.args = {"--choose-dir", chosen};
    PtyTerminal term(options);
    ASSERT_TRUE(term.wait_for_text("Total Size", 25));

    if (c.removed) {
      ASSERT_EQ(rmdir((top + "/shown").c_str()), 0);
    } else {
      ASSERT_EQ(rename((top + "/shown").c_str(), (top + "/shown.old").c_str()), 0);
    }
    ASSERT_EQ(mkdir((top + "/shown").c_str(), 0755), 0);
    term.send_key("F3");
    const int status = term.wait_exit();

    std::ifstream in(chosen, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.removed) {
      // A removed directory has no path: nothing names it, so nothing is
      // handed back, and the end says so.
      EXPECT_EQ(written, "before\n");
      EXPECT_EQ(status, 1);
    } else {
      EXPECT_EQ(written, top + "/shown.old\n");
      EXPECT_EQ(status, 0);
    }
  }
}
