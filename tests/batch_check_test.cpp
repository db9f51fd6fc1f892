// The batch checked before it runs: CHECK lists what the next ENTER would
// run, with warnings, and runs nothing; CONFIRM ON asks before a batch runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "dirlist/typed_commands.h"
#include "support/zenlo_fixture.h"

namespace {

class BatchCheckTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) dir.make_file(name, 1);
  }

  // Zenlo started in dir on keys, then, after a silence (the user waits
  // for the question), on later.
  void run(const std::string& keys, const std::string& later = "") {
    vp->type_bytes("sname" + key_bytes("ENTER") + keys);
    vp->queue_pause(100);
    vp->type_bytes(later);
    run_zenlo_on_keys(dir.path(), "");
  }

  // A fresh screen and state for the next case, in the same directory.
  void start_over() {
    use_screen(25);
    reset_globals();
  }

  std::string full(const std::string& name) const { return real + "/" + name; }

  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
};

// From the command line to the start of line n of the list (1 is "..").
std::string to_line(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key_bytes("DOWN");
  return keys + key_bytes("HOME");
}
std::string next_line() { return key_bytes("DOWN") + key_bytes("HOME"); }
// Ctrl-C: the repaint, which puts the cursor on the command line.
const std::string TO_COMMAND_LINE = "\x03";

std::string typed_on_first_two(const std::string& a, const std::string& b) {
  return to_line(2) + a + next_line() + b + TO_COMMAND_LINE;
}

TEST_F(BatchCheckTest, CheckListsTheBatchInOrderAndRunsNothing) {
  run(typed_on_first_two("rm", "cp / /Dsub/") + "check" + key_bytes("ENTER"), " ");
  EXPECT_NE(vp->plain.find("What the next ENTER runs, in this order:\n"
                           "  a.txt: >>> rm " +
                           full("a.txt") + "\n  b.txt: >>> cp " + full("b.txt") + " /Dsub/\n"),
            std::string::npos)
      << vp->plain;
  EXPECT_NE(vp->plain.find("Warnings:\n  b.txt: /Dsub stays as typed"), std::string::npos)
      << vp->plain;
  EXPECT_NE(vp->plain.find("--- Press any key to continue ---"), std::string::npos);
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(pending_count(), 2);
  EXPECT_EQ(vp->row_text(4).substr(0, 2), "rm") << vp->screen_dump();
}

// A name is outside text: the listing shows its control bytes as '?'.
TEST_F(BatchCheckTest, CheckShowsNamesAsSafeText) {
  dir.make_file("0esc\x1b[31m.txt", 1);
  run(to_line(2) + "rm" + TO_COMMAND_LINE + "check" + key_bytes("ENTER"), " ");
  EXPECT_NE(vp->plain.find("  0esc?[31m.txt: >>> rm '" + real + "/0esc?[31m.txt'\n"),
            std::string::npos)
      << vp->plain;
  EXPECT_EQ(vp->plain.find('\x1b'), std::string::npos);
}

TEST_F(BatchCheckTest, CheckKeyShowsTheSameAndGivesTheScreenBack) {
  run("def f12 check" + key_bytes("ENTER") + to_line(2) + "rm" + key_bytes("F12"), " ");
  EXPECT_NE(vp->plain.find("  a.txt: >>> rm " + full("a.txt") + "\n"), std::string::npos)
      << vp->plain;
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(pending_count(), 1);
  EXPECT_FALSE(vp->on_plain);
  EXPECT_EQ(vp->row_text(4).substr(0, 2), "rm");
}

// What the warnings catch, and what they leave alone.
TEST_F(BatchCheckTest, WarningsNameCollisionsChainsSwapsLiteralSlashesAndRefusals) {
  const struct {
    const char* a;  // typed on a.txt
    const char* b;  // typed on b.txt
    std::vector<std::string> warnings;
  } cases[] = {
      {"mv / b.txt",
       "mv / a.txt",
       {"Swap: b.txt takes ", ", which a.txt has just written, and writes "}},
      {"cp / b.txt", "mv / c.txt", {"Chain: b.txt takes ", "which a.txt has just written"}},
      {"cp / out", "cp / ./x/../out", {"a.txt and b.txt both write "}},
      {"mv -f / out", "ln -s -- / out", {"a.txt and b.txt both write "}},
      {"cp / sub/", "cp /Dsub/ /", {"b.txt: /Dsub stays as typed"}},
      {"ls /NBAK", "eval /", {"a.txt: /NBAK stays as typed", "b.txt: Not run: "}},
      // The right order of a rename chain, a path that exists, commands
      // that are not one simple mv, cp or ln, an option that names the
      // target: nothing to say.
      {"mv / c.txt", "mv / a.txt", {}},
      {"cp / /tmp/", "wc / 2>/dev/null", {}},
      {"cp / out; :", "cp / out", {}},
      {"echo mv / out", "cp / $HOME", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    start_over();
    run(typed_on_first_two(c.a, c.b) + "check" + key_bytes("ENTER"), " ");
    EXPECT_TRUE(vp->commands_run.empty());
    const size_t at = vp->plain.find("Warnings:");
    if (c.warnings.empty()) {
      EXPECT_EQ(at, std::string::npos) << vp->plain;
    }
    for (const std::string& w : c.warnings)
      EXPECT_NE(vp->plain.find(w, at), std::string::npos) << vp->plain;
  }
}

// Lines out of view: counted when they will not run, named when GLOBAL ON
// runs them.
TEST_F(BatchCheckTest, LinesOutOfViewAreCountedOrNamed) {
  for (int i = 0; i < 40; ++i) dir.make_file("more" + std::to_string(i) + ".txt", 1);
  const std::string keys = to_line(2) + "rm" + key_bytes("PGDN") + key_bytes("HOME") + "echo" +
                           TO_COMMAND_LINE + "check" + key_bytes("ENTER");
  run(keys, " ");
  EXPECT_NE(vp->plain.find("1 line holds a command that will not run: not on screen"),
            std::string::npos)
      << vp->plain;
  EXPECT_EQ(vp->plain.find("a.txt: >>>"), std::string::npos) << vp->plain;

  start_over();
  run("global on" + key_bytes("ENTER") + keys, " ");
  EXPECT_NE(vp->plain.find("  a.txt: >>> rm " + full("a.txt") + "\n"), std::string::npos)
      << vp->plain;
  EXPECT_NE(vp->plain.find("a.txt is not on screen; it runs as GLOBAL is ON"), std::string::npos);
  EXPECT_TRUE(vp->commands_run.empty());
}

// CONFIRM ON: only a y typed after the question runs the batch, the
// command line's own command first; anything else leaves it all in place.
TEST_F(BatchCheckTest, ConfirmRunsTheBatchOnlyOnAFreshY) {
  const struct {
    const char* what;
    std::string ahead;   // typed with ENTER, before the question showed
    std::string answer;  // typed after it
    bool runs;
  } cases[] = {
      {"y", "", "y ", true},
      {"Y", "", "Y ", true},
      {"n", "", "n", false},
      {"another key", "", key_bytes("ENTER"), false},
      {"Ctrl-C", "", "\x03", false},
      {"a y typed ahead", "y", "x", false},
      {"a pasted y", "", "\x1b[200~y\x1b[201~n", false},
      {"a mouse report", "", "\x1b[<0;10;5Mn", false},
      {"a mouse report at column 88", "", "\x1b[M y!n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_over();
    run("confirm on" + key_bytes("ENTER") + to_line(2) + "echo one" + TO_COMMAND_LINE +
            "echo line" + key_bytes("ENTER") + c.ahead,
        c.answer);
    EXPECT_NE(vp->plain.find("  the command line: >>> echo line\n"
                             "  a.txt: >>> echo one " +
                             full("a.txt") + "\n\nRun 2 commands? (y/N) "),
              std::string::npos)
        << vp->plain;
    if (c.runs) {
      EXPECT_EQ(ran(), (std::vector<std::string>{"echo line", "echo one " + full("a.txt")}));
      EXPECT_EQ(pending_count(), 0);
    } else {
      EXPECT_TRUE(vp->commands_run.empty());
      EXPECT_EQ(pending_count(), 1);
      EXPECT_EQ(std::string(command_line).substr(0, 9), "echo line");
      EXPECT_FALSE(vp->on_plain);
    }
  }
}

// Without prefix commands, or with a command line after which none runs
// (one that moves the list, CHECK itself), there is nothing to ask about.
TEST_F(BatchCheckTest, ConfirmAsksOnlyAboutABatch) {
  run("confirm on" + key_bytes("ENTER") + "echo line" + key_bytes("ENTER") + " " + to_line(2) +
          "echo one" + TO_COMMAND_LINE + "top" + key_bytes("ENTER") + "check" + key_bytes("ENTER"),
      " ");
  EXPECT_EQ(vp->plain.find("Run "), std::string::npos) << vp->plain;
  EXPECT_NE(vp->plain.find("  a.txt: >>> echo one"), std::string::npos) << vp->plain;
  EXPECT_EQ(ran(), std::vector<std::string>{"echo line"});
  EXPECT_EQ(pending_count(), 1);
}

// An EXEC key runs its own line without asking; other pending lines are
// asked about, and n runs the key's own command alone.
TEST_F(BatchCheckTest, ExecKeyAsksOnlyAboutTheOtherLines) {
  const struct {
    const char* what;
    std::string other;  // typed on b.txt first
    std::string answer;
    std::vector<std::string> ran;
  } cases[] = {
      {"no other line", "", " ", {"echo seen " + full("a.txt")}},
      {"n", "echo two", "n ", {"echo seen " + full("a.txt")}},
      {"y", "echo two", "y ", {"echo seen " + full("a.txt"), "echo two " + full("b.txt")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_over();
    run("confirm on" + key_bytes("ENTER") + "def f9 exec echo seen" + key_bytes("ENTER") +
            to_line(3) + c.other + key_bytes("UP") + key_bytes("F9"),
        c.answer);
    EXPECT_EQ(ran(), c.ran);
    EXPECT_EQ(vp->plain.find("Run ") != std::string::npos, !c.other.empty()) << vp->plain;
    if (!c.other.empty()) {
      EXPECT_NE(vp->plain.find("  a.txt: >>> echo seen " + full("a.txt") +
                               "   (this key's own: it runs in any case)\n"
                               "  b.txt: >>> echo two " +
                               full("b.txt") + "\n\nRun 1 command? (y/N) "),
                std::string::npos)
          << vp->plain;
    }
    EXPECT_EQ(pending_count(), c.answer[0] == 'n' ? 1 : 0);
  }
}

// After F9 the cursor stays on the file's line: what is typed next is a
// prefix command for that file, and the question shows it so.
TEST_F(BatchCheckTest, TypingAfterAnExecKeyIsShownAsTheFilesCommand) {
  dir.make_file("junk.tmp", 1);
  run("confirm on" + key_bytes("ENTER") + "def f9 exec echo seen" + key_bytes("ENTER") +
          to_line(2) + key_bytes("F9") + " " + "rm junk.tmp" + key_bytes("ENTER"),
      "n");
  EXPECT_NE(vp->plain.find("  a.txt: >>> rm junk.tmp " + full("a.txt") + "\n"), std::string::npos)
      << vp->plain;
  EXPECT_EQ(ran(), std::vector<std::string>{"echo seen " + full("a.txt")});
  EXPECT_TRUE(std::filesystem::exists(dir.file("a.txt")));
  EXPECT_EQ(pending_count(), 1);
}

}  // namespace
