/*
 * Sends command texts through run_host_command and checks the text collected in vp->plain, the
 * commands vp recorded and whether each went to the resident shell. The functions under test share
 * two flags: screen_dirty says that plain output already stands on the screen, so the next output
 * is added without clearing, and pause_pending says that a key must be awaited. The cases set
 * these flags and int2e_on, which selects the resident shell, by hand before a call, because they
 * are globals that carry over from one call to the next.
 */
#include "commands/host_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

class HostCommandsTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
  }

  // Runs text from a writable buffer, as the callers do; gives the buffer back.
  static std::string host(const std::string& text) {
    // The command is trimmed in place, so the caller's buffer shows the trimmed text afterwards.
    // The returned string is built from it before the vector is destroyed.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    run_host_command(buffer.data());
    return buffer.data();
  }
};

TEST_F(HostCommandsTest, CommandIsTrimmedEchoedAndItsOutputFollows) {
  struct Case {
    const char* text;
    const char* trimmed;
    // In the echo a control byte or a byte that is not valid UTF-8 shows as '?', while the two
    // bytes of a valid é stay. The command's own output is passed on unchanged, \xff included.
    std::string plain;
  } cases[] = {
      {"  echo dir  ", "echo dir", "\n>>> echo dir\ndir\n"},
      {"printf 'a\\tb\\n'", "printf 'a\\tb\\n'", "\n>>> printf 'a\\tb\\n'\na\tb\n"},
      {"echo x # \x1b[2J\x07", "echo x # \x1b[2J\x07", "\n>>> echo x # ?[2J?\nx\n"},
      {"echo caf\xc3\xa9 \xff", "echo caf\xc3\xa9 \xff",
       "\n>>> echo caf\xc3\xa9 ?\ncaf\xc3\xa9 \xff\n"},
  };
  for (int resident : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (resident ? " resident" : ""));
      int2e_on = resident;
      // With screen_dirty at 0 the command clears the plain screen first, so vp->plain can be
      // compared with this case's text alone.
      screen_dirty = pause_pending = 0;
      EXPECT_EQ(host(c.text), c.trimmed);
      EXPECT_EQ(vp->plain, c.plain);
      EXPECT_EQ(vp->commands_run.back(), c.trimmed);
      EXPECT_EQ(vp->commands_resident.back(), resident == 1);
      EXPECT_EQ(screen_dirty, 1);
      EXPECT_EQ(pause_pending, 1);
    }
  }
}

TEST_F(HostCommandsTest, BlankCommandEntersTheHostSubsetNeverResident) {
  for (int resident : {0, 1}) {
    SCOPED_TRACE(resident);
    int2e_on = resident;
    screen_dirty = 0;
    vp->forget_commands();
    vp->commands_resident.clear();
    EXPECT_EQ(host("    "), "");
    EXPECT_EQ(vp->plain.rfind("\nEntering HOST subset.\n\n", 0), 0u) << vp->plain;
    // A blank text is still recorded as one run, with an empty command, and as not resident even
    // in the round where int2e_on is 1.
    EXPECT_EQ(vp->commands_run, std::vector<std::string>{""});
    EXPECT_EQ(vp->commands_resident, std::vector<bool>{false});
  }
}

TEST_F(HostCommandsTest, OutputOfOneCommandClearsTheScreenOnlyOnce) {
  host("echo one");
  show_error("bad 'WORD'");
  host("echo two");
  EXPECT_EQ(vp->plain_clears, 1);
  // The error and the second command found screen_dirty set by the first, so all three outputs
  // stand one below the other.
  EXPECT_EQ(vp->plain, "\n>>> echo one\none\n\n\aError: \"bad 'WORD'\"\n\n>>> echo two\ntwo\n");
  // A command that repainted the screen itself (COLOR) leaves screen_dirty
  // set: what follows is written without clearing.
  vp->plain_clears = 0;
  screen_dirty = 1;
  pause_pending = 0;
  host("echo three");
  EXPECT_EQ(vp->plain_clears, 0);
  EXPECT_EQ(pause_pending, 1);
}

TEST_F(HostCommandsTest, ErrorTextReachesThePlainScreenAsGiven) {
  show_error("DEF key\tcommand");
  EXPECT_EQ(vp->plain, "\n\aError: \"DEF key\tcommand\"\n");
  EXPECT_EQ(screen_dirty, 1);
  EXPECT_EQ(pause_pending, 1);
}

TEST_F(HostCommandsTest, PauseWaitsForOneKeyOnlyWhenSomethingWasWritten) {
  pause_pending = 0;
  pause_if_needed();  // no key queued: a wait would throw
  EXPECT_EQ(vp->plain, "");
  pause_pending = 1;
  // Two keys are queued and one is taken: the 'b' must still be there to read afterwards. The flag
  // stays 1, as the pause itself does not reset it.
  vp->type_bytes("ab");
  pause_if_needed();
  EXPECT_EQ(vp->plain, "\n--- Press any key to continue ---\n");
  EXPECT_EQ(pause_pending, 1);
  EXPECT_EQ(vp->read_byte(0), 'b');
}

TEST_F(HostCommandsTest, ResidentShellRunsInTheListedDirectoryAndSaysWhenItEnds) {
  int2e_on = 1;
  ASSERT_EQ(chdir("/tmp"), 0);
  std::strcpy(current_dir, "/tmp/");
  // The cd must not last, but X must: the next command starts in current_dir again, yet in the
  // same shell process, so it prints /tmp and 1.
  host("cd /; X=1");
  host("pwd; echo $X");
  EXPECT_TRUE(vp->plain.ends_with("\n>>> pwd; echo $X\n/tmp\n1\n")) << vp->plain;
  ASSERT_EQ(chdir("/"), 0);
  std::strcpy(current_dir, "/");
  host("pwd");
  EXPECT_TRUE(vp->plain.ends_with("\n>>> pwd\n/\n")) << vp->plain;

  host("exit");
  EXPECT_TRUE(vp->plain.ends_with(
      "\n>>> exit\n\nThe resident shell has ended; the next command starts a new one.\n"))
      << vp->plain;
  // After set -n a shell reads commands without running them, so it can no longer report that a
  // command has finished and has to be ended.
  host("set -n");
  EXPECT_TRUE(
      vp->plain.ends_with("\nThe resident shell stopped answering and was ended; the next "
                          "command starts a new one.\n"))
      << vp->plain;
  host("echo alive");
  EXPECT_TRUE(vp->plain.ends_with("\n>>> echo alive\nalive\n")) << vp->plain;
}

TEST_F(HostCommandsTest, CommandsOfAnyLengthGoResident) {
  int2e_on = 1;
  for (size_t length : {129u, 130u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    // "echo " takes 5 of the characters, so the whole text is exactly length long: 124 times 'r'
    // for 129.
    const std::string text = "echo " + std::string(length - 5, 'r');
    vp->forget_commands();
    vp->commands_resident.clear();
    host(text);
    EXPECT_EQ(vp->commands_run, std::vector<std::string>{text});
    EXPECT_EQ(vp->commands_resident, std::vector<bool>{true});
    EXPECT_TRUE(vp->plain.ends_with(text.substr(5) + "\n"));
  }
}

}  // namespace
