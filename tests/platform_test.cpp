#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/resident_shell.h"
#include "platform/terminal_platform.h"
#include "platform/terminal_write.h"
#include "support/zenlo_fixture.h"

// --- Colours: DOS numbers reach the terminal by name.

struct ColorCase {
  int zenlo;
  int ansi16;  // with 16 or more colours
  int ansi8;   // with 8: this colour ...
  bool bold8;  // ... and bold for the bright half
};

constexpr ColorCase COLOR_CASES[] = {
    {BLACK, 0, 0, false},     {BLUE, 4, 4, false},         {GREEN, 2, 2, false},
    {CYAN, 6, 6, false},      {RED, 1, 1, false},          {MAGENTA, 5, 5, false},
    {BROWN, 3, 3, false},     {LIGHTGRAY, 7, 7, false},    {DARKGRAY, 8, 0, true},
    {LIGHTBLUE, 12, 4, true}, {LIGHTGREEN, 10, 2, true},   {LIGHTCYAN, 14, 6, true},
    {LIGHTRED, 9, 1, true},   {LIGHTMAGENTA, 13, 5, true}, {YELLOW, 11, 3, true},
    {WHITE, 15, 7, true},
};

TEST(TerminalColor, MapsEveryColourForEachTerminalKind) {
  for (const ColorCase& c : COLOR_CASES) {
    for (int blink : {0, static_cast<int>(BLINK)}) {
      SCOPED_TRACE("colour " + std::to_string(c.zenlo + blink));
      bool b = blink != 0;
      EXPECT_EQ(terminal_color(c.zenlo + blink, 256, false), (TerminalColor{c.ansi16, false, b}));
      EXPECT_EQ(terminal_color(c.zenlo + blink, 16, false), (TerminalColor{c.ansi16, false, b}));
      EXPECT_EQ(terminal_color(c.zenlo + blink, 8, false), (TerminalColor{c.ansi8, c.bold8, b}));
      // No colours, or NO_COLOR: default colours, bold for the bright half.
      TerminalColor plain{-1, c.zenlo >= 8, b};
      EXPECT_EQ(terminal_color(c.zenlo + blink, 0, false), plain);
      EXPECT_EQ(terminal_color(c.zenlo + blink, 256, true), plain);
    }
  }
}

// --- The virtual grid that every screen test reads.

class VirtualGridTest : public ZenloTest {};

TEST_F(VirtualGridTest, ShowsOutsideBytesAsQuestionMarks) {
  vp->move_cursor(1, 1);
  vp->write_text("a\x01\x1b\x7f\xc3\xa9z");
  vp->write_char('\t');
  vp->write_char(0xff);
  EXPECT_EQ(vp->row_text(1).substr(0, 9), "a?????z??");
  EXPECT_EQ(vp->cursor_x(), 10);
}

TEST_F(VirtualGridTest, ClipsAtTheWidthAndKeepsTheBottomRow) {
  use_screen(5, 10);
  vp->move_cursor(7, 5);
  vp->write_text("abcdefgh");
  EXPECT_EQ(vp->row_text(5), "      abcd");
  EXPECT_EQ(vp->row_text(4), std::string(10, ' '));
  EXPECT_EQ(vp->cursor_x(), 15);
}

TEST_F(VirtualGridTest, ClearsToEndOfRowInTheCurrentColour) {
  use_screen(5, 10);
  vp->set_text_color(YELLOW);
  vp->move_cursor(1, 2);
  vp->write_text("abcdefghij");
  vp->set_text_color(BLUE + BLINK);
  vp->move_cursor(4, 2);
  vp->clear_to_end_of_row();
  EXPECT_EQ(vp->row_text(2), "abc       ");
  EXPECT_EQ(vp->color_at(3, 2), YELLOW);
  for (int x = 4; x <= 10; ++x) EXPECT_EQ(vp->color_at(x, 2), BLUE + BLINK) << "column " << x;
  EXPECT_EQ(vp->color_at(1, 3), LIGHTGRAY);
}

// --- Host commands through the virtual side (the real /bin/sh).

class HostCommandTest : public ZenloTest {};

TEST_F(HostCommandTest, CapturesOutputAndErrorOfACommand) {
  vp->run_command("echo out; echo err >&2");
  EXPECT_EQ(vp->plain, "out\nerr\n");
  EXPECT_EQ(vp->commands_run, std::vector<std::string>{"echo out; echo err >&2"});
  EXPECT_EQ(vp->commands_resident, std::vector<bool>{false});
}

TEST_F(HostCommandTest, RecordsWithoutRunningWhenAsked) {
  TempDir dir;
  const std::string marker = dir.file("ran");
  vp->run_host_commands = false;
  vp->run_command(("touch " + marker).c_str());
  vp->run_resident_command(("touch " + marker).c_str());
  EXPECT_EQ(vp->commands_run, (std::vector<std::string>{"touch " + marker, "touch " + marker}));
  EXPECT_EQ(vp->commands_resident, (std::vector<bool>{false, true}));
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(vp->plain, "");
}

struct ResidentCase {
  const char* what;
  std::vector<std::string> before;  // run first, output ignored
  std::string last;
  std::string expected;  // what the last command wrote
  ResidentOutcome outcome = RESIDENT_ANSWERED;
};

void PrintTo(const ResidentCase& c, std::ostream* os) { *os << c.what; }

class ResidentShellTest : public ZenloTest, public ::testing::WithParamInterface<ResidentCase> {};

TEST_P(ResidentShellTest, KeepsStateAndRecovers) {
  const ResidentCase& c = GetParam();
  // Commands run where the process is (the fixture comes back afterwards).
  ASSERT_EQ(chdir("/tmp"), 0);
  for (const std::string& command : c.before) vp->run_resident_command(command.c_str());
  vp->plain.clear();
  EXPECT_EQ(vp->run_resident_command(c.last.c_str()), c.outcome);
  EXPECT_EQ(vp->plain, c.expected);
  EXPECT_EQ(vp->commands_run.size(), c.before.size() + 1);
  EXPECT_EQ(vp->commands_run.back(), c.last);
  EXPECT_TRUE(vp->commands_resident.back());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResidentShellTest,
    ::testing::Values(
        ResidentCase{"every command runs in its directory", {"cd /"}, "pwd", "/tmp\n"},
        ResidentCase{"variables hold", {"X=1"}, "echo $X", "1\n"},
        ResidentCase{"functions hold", {"f() { echo fn; }"}, "f", "fn\n"},
        ResidentCase{"options hold", {"set -f"}, "echo /*", "/*\n"},
        ResidentCase{"exports reach children", {"export Y=2"}, "sh -c 'echo $Y'", "2\n"},
        ResidentCase{"no prompt reaches children", {}, "env | grep -c '^PS[12]='", "0\n"},
        ResidentCase{"quotes of every kind",
                     {},
                     R"x(printf '%s|%s|%s\n' "it's" 'a\b' "$((1+2))")x",
                     "it's|a\\b|3\n"},
        ResidentCase{"after exit a new shell", {"exit 3"}, "echo again", "again\n"},
        ResidentCase{"an unclosed quote", {"echo 'oops"}, "echo fine", "fine\n"},
        ResidentCase{"an unclosed double quote", {"echo \"oops"}, "echo fine", "fine\n"},
        ResidentCase{"a syntax error keeps the shell", {"X=1", "if then fi"}, "echo $X", "1\n"},
        ResidentCase{"a shell killed from inside", {"kill -9 $$"}, "echo fine", "fine\n"},
        ResidentCase{
            "a background job holding the pipes", {"sleep 2 & exit"}, "echo fine", "fine\n"},
        // What a command does to the shell cannot cut it off from Zenlo.
        ResidentCase{
            "printf and echo redefined", {"printf() { :; }; echo() { :; }"}, "pwd", "/tmp\n"},
        ResidentCase{
            "cd and command redefined", {"cd() { :; }; command() { :; }"}, "pwd", "/tmp\n"},
        ResidentCase{"aliases", {"alias cd=: trap=: eval=: unset=:"}, "pwd", "/tmp\n"},
        ResidentCase{
            "descriptors taken", {"exec 3>/dev/null 4>/dev/null 9>/dev/null"}, "pwd", "/tmp\n"},
        ResidentCase{"traps changed", {"trap '' SYS; trap 'echo int' INT"}, "pwd", "/tmp\n"},
        // Ctrl-C reaches the shell as well as its command: the command line
        // ends, the shell stays.
        ResidentCase{"a break keeps the shell", {"X=1", "kill -INT $$; X=2"}, "echo $X", "1\n"},
        ResidentCase{"a break ends the command line",
                     {},
                     "kill -INT $$; echo after",
                     "\n",
                     RESIDENT_INTERRUPTED},
        // Only how the command line ended counts: a command that takes its
        // interrupt and exits 0 is no interrupt, and a status of 130 is one.
        ResidentCase{"an interrupt the command takes",
                     {},
                     "sh -c 'trap \"exit 0\" INT; kill -INT $$; echo not' && echo after",
                     "after\n"},
        ResidentCase{"a break before", {"kill -INT $$"}, "echo after", "after\n"},
        ResidentCase{"a status of 130", {}, "echo x; (exit 130)", "x\n", RESIDENT_INTERRUPTED}),
    [](const ::testing::TestParamInfo<ResidentCase>& param_info) {
      std::string name;
      for (const char* p = param_info.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

// How each way the shell goes is reported, and that the next command has a
// shell again.
TEST_F(HostCommandTest, ResidentShellOutcomes) {
  struct {
    std::string command;
    ResidentOutcome outcome;
  } cases[] = {
      {"true", RESIDENT_ANSWERED},
      {"exit", RESIDENT_ENDED},
      {"kill -9 $$", RESIDENT_ENDED},
      {"exec sleep 0", RESIDENT_ENDED},
      {"set -n", RESIDENT_NO_ANSWER},
      {"exec 0<&- 2>&-", RESIDENT_ANSWERED},
      {std::string(100000, ' ').append("true"), RESIDENT_ANSWERED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.substr(0, 40));
    EXPECT_EQ(vp->run_resident_command(c.command.c_str()), c.outcome);
    vp->plain.clear();
    EXPECT_EQ(vp->run_resident_command("echo next"), RESIDENT_ANSWERED);
    EXPECT_EQ(vp->plain, "next\n");
  }
}

// The shell's own channels are not open in its commands: the only pipes a
// command holds are the captured output and what the test itself passes on.
TEST_F(HostCommandTest, CommandsInheritNoChannelOfTheShell) {
  std::set<std::string> allowed;
  for (int fd = 0; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
    char link[256] = {};
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (readlink(path.c_str(), link, sizeof link - 1) > 0) allowed.insert(link);
  }
  vp->run_resident_command("sh -c 'ls -l /proc/$$/fd'");
  EXPECT_EQ(vp->plain.find("zenlo-sh"), std::string::npos) << vp->plain;
  std::set<std::string> pipes;
  for (size_t at = vp->plain.find("pipe:["); at != std::string::npos;
       at = vp->plain.find("pipe:[", at + 1)) {
    std::string pipe = vp->plain.substr(at, vp->plain.find(']', at) - at + 1);
    if (allowed.count(pipe) == 0) pipes.insert(pipe);
  }
  EXPECT_EQ(pipes.size(), 1u) << vp->plain;
}

// At quit the shell ends at once and says nothing, whatever its options.
TEST(ResidentShell, EndsWithoutARemarkWhateverItsOptions) {
  TempDir dir;
  ResidentShell shell(true);
  const std::string errors = dir.file("errors");
  ASSERT_EQ(shell.run("exec 2>" + single_quoted(errors) + "; set -o ignoreeof", "/"),
            RESIDENT_ANSWERED);
  shell.stop();
  EXPECT_FALSE(shell.running());
  EXPECT_EQ(read_file(errors), "");
}

// Ctrl-C on the terminal: the whole command line stops, the shell keeps its
// state and reports the command as interrupted.
TEST(ResidentShell, BreakStopsTheWholeCommandLine) {
  TempDir dir;
  ResidentShell shell(true);
  std::string output;
  ASSERT_EQ(shell.run("X=kept", dir.path(), &output), RESIDENT_ANSWERED);
  // The terminal's Ctrl-C reaches Zenlo too; Zenlo itself never dies of it.
  // Without a handler of the test's own, a SIGINT that comes after run has
  // returned would end the test process.
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  struct sigaction saved {};
  sigaction(SIGINT, &quiet, &saved);
  std::thread terminal([&shell] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(-shell.pid(), SIGINT);
    kill(getpid(), SIGINT);
  });
  auto start = std::chrono::steady_clock::now();
  // The name goes as a reserved variable, unset before the report: the
  // status reported is still the command line's.
  EXPECT_EQ(shell.run("sleep 30; touch \"$ZNL_1\"", dir.path(), &output, {"RAN"}),
            RESIDENT_INTERRUPTED);
  terminal.join();
  sigaction(SIGINT, &saved, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_NE(access(dir.file("RAN").c_str(), F_OK), 0);
  output.clear();
  EXPECT_EQ(shell.run("echo $X", dir.path(), &output), RESIDENT_ANSWERED);
  EXPECT_EQ(output, "kept\n");
}

// --- Taking over a terminal: the cases where Zenlo must refuse, each in a
// child on a fresh pseudo-terminal so the test's own terminal is untouched.

struct OpenCase {
  const char* term;
  int rows;
  bool on_pty;
  std::string expected_error;  // empty: open succeeds
};

void master_done(int& master) {
  ::close(master);
  master = -1;
}

TEST(TerminalOpen, RefusesWhatItCannotDriveAndRestoresTheMode) {
  const OpenCase cases[] = {
      {"xterm-256color", 25, false, "standard input and output must be a terminal"},
      // Too few rows is no refusal: Zenlo says so on the screen.
      {"xterm-256color", 4, true, ""},
      {"no-such-terminal", 25, true, "unknown terminal type 'no-such-terminal'"},
      {"xterm-256color", 5, true, ""},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " rows " + std::to_string(c.rows));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    int master = -1;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(c.rows);
    size.ws_col = 80;
    pid_t pid = c.on_pty ? forkpty(&master, nullptr, nullptr, &size) : fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(report[0]);
      if (!c.on_pty) {
        int null_fd = ::open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
      }
      setenv("TERM", c.term, 1);
      unsetenv("LINES");
      unsetenv("COLUMNS");
      termios before{}, after{};
      tcgetattr(0, &before);
      std::string error;
      std::unique_ptr<TerminalPlatform> tp = TerminalPlatform::open(&error);
      std::string result = tp ? "" : error;
      if (tp) {
        if (tp->screen_height() != c.rows) result = "wrong height";
        tp->close();
        tp->close();
      }
      // Whatever happened, the terminal is back in the mode it had.
      tcgetattr(0, &after);
      if (c.on_pty && (before.c_lflag != after.c_lflag || before.c_iflag != after.c_iflag)) {
        result += " (mode not restored)";
      }
      ssize_t ignored = write(report[1], result.data(), result.size());
      (void)ignored;
      _exit(0);
    }
    ::close(report[1]);
    // Drain the terminal so the child never blocks on its output.
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd pfds[2] = {{report[0], POLLIN, 0}, {master, POLLIN, 0}};
      if (poll(pfds, master >= 0 ? 2 : 1, -1) < 0) break;
      if (pfds[1].revents & POLLIN) {
        if (read(master, buf, sizeof buf) <= 0) master_done(master);
      } else if (pfds[1].revents & (POLLHUP | POLLERR)) {
        master_done(master);
      }
      if (pfds[0].revents & (POLLIN | POLLHUP)) {
        ssize_t n = read(report[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
    }
    ::close(report[0]);
    int status;
    waitpid(pid, &status, 0);
    if (master >= 0) master_done(master);
    EXPECT_EQ(got, c.expected_error);
  }
}

TEST(TerminalWrite, WaitsWhileANonBlockingDescriptorIsFull) {
  // Another program may leave the terminal non-blocking; a refresh must
  // still arrive whole.
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  const std::string text(200000, 'x');
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        break;
      } else {
        pollfd ready = {fds[0], POLLIN, 0};
        poll(&ready, 1, 1000);
      }
    }
  });
  EXPECT_TRUE(write_all(fds[1], text.data(), text.size()));
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(received.size(), text.size());
}
