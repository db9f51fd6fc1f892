// Prefix commands with hostile names, run by the real shells that may be
// /bin/sh: dash, bash, bash in POSIX mode (--posix, and as sh, which is how
// bash starts when /bin/sh is bash: it decides from its own name), busybox sh
// and mksh. Each case is a typed command and a file name; the expansion either
// refuses the line (and the case says it must), or every shell, given the
// expanded text and the reserved variables in its environment as Zenlo gives
// them, runs exactly the intended commands with exactly the intended
// arguments and leaves nothing in the directory but what the case says; so
// does the echo line's text, run as it reads. The
// command typed is `args`, a program that records its arguments
// (tests/probes/print_args.cpp), in place of cp, echo, rm and the like, so
// that what a command would have got is seen whole; a name that ran as code
// shows as a marker file (touch PWNED) or as a record that should not be there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "support/zenlo_fixture.h"

namespace {

enum ShellBit : unsigned {
  DASH = 1,
  BASH = 2,
  BASH_POSIX = 4,
  BASH_AS_SH = 8,
  BUSYBOX = 16,
  MKSH = 32,
};
constexpr unsigned ALL = DASH | BASH | BASH_POSIX | BASH_AS_SH | BUSYBOX | MKSH;
constexpr unsigned ANY_BASH = BASH | BASH_POSIX | BASH_AS_SH;
// Shells that expand {a,b} into words.
constexpr unsigned BRACES = ANY_BASH | MKSH;

struct Shell {
  unsigned bit;
  const char* label;
  const char* program;            // looked up in PATH
  std::vector<std::string> argv;  // the words before -c
};

const std::vector<Shell>& shells() {
  static const std::vector<Shell> all = {
      {DASH, "dash", "dash", {"dash"}},
      {BASH, "bash", "bash", {"bash"}},
      {BASH_POSIX, "bash --posix", "bash", {"bash", "--posix"}},
      {BASH_AS_SH, "bash as sh", "bash", {"sh"}},
      {BUSYBOX, "busybox sh", "busybox", {"busybox", "sh"}},
      {MKSH, "mksh", "mksh", {"mksh"}},
  };
  return all;
}

std::string find_program(const char* name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

using Invocations = std::vector<std::vector<std::string>>;

// What the shells of a mask must run: the arguments of each `args` in order.
struct Outcome {
  unsigned shells;
  Invocations runs;
};

struct Case {
  const char* name;
  const char* typed;
  // Empty: the line must be refused. "@D" in an argument stands for the
  // listed directory (without its last /). The first outcome that names a
  // shell is the one it must give.
  std::vector<Outcome> outcomes;
  std::vector<std::string> others = {};   // files beside the listed one
  std::vector<std::string> created = {};  // files the command makes
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << "typed `" << c.typed << "` on `" << c.name << "`";
}

Invocations parse_log(const std::string& log) {
  Invocations runs;
  size_t at = 0;
  auto number = [&](char end) {
    const size_t stop = log.find(end, at);
    if (stop == std::string::npos) throw std::runtime_error("bad record");
    const size_t n = std::stoul(log.substr(at, stop - at));
    at = stop + 1;
    return n;
  };
  while (at < log.size()) {
    const size_t count = number('\n');
    std::vector<std::string> args;
    for (size_t i = 0; i < count; ++i) {
      const size_t length = number(':');
      args.push_back(log.substr(at, length));
      at += length + 1;
    }
    // The first word is the command's name: always args here.
    if (!args.empty()) args.erase(args.begin());
    runs.push_back(args);
  }
  return runs;
}

std::string describe(const Invocations& runs) {
  std::string text;
  for (const auto& args : runs) {
    text += "\n  args";
    for (const std::string& arg : args) text += " [" + arg + "]";
  }
  return runs.empty() ? "\n  (nothing)" : text;
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir))
    names.insert(item.path().filename().string());
  return names;
}

struct ShellRun {
  Invocations runs;
  std::string output;  // what the shell wrote, for messages
};

// Runs text under the shell in dir, as Zenlo's child of /bin/sh does (sh -c --
// text, the pieces as ZNL_1, ZNL_2, ... in the environment), and waits for
// every process it started, so that nothing it left behind acts later.
ShellRun run_shell(const Shell& shell, const std::string& program, const std::string& text,
                   const CommandPieces& pieces, const std::string& dir,
                   const std::string& scratch) {
  const std::string log = scratch + "/log";
  const std::string out = scratch + "/out";
  std::filesystem::remove(log);
  std::vector<std::string> env = {"PATH=" + scratch + "/bin:/usr/bin:/bin", "HOME=/home/h",
                                  "LC_ALL=C", "ZENLO_ARGS_LOG=" + log};
  for (size_t k = 0; k < pieces.size(); ++k) env.push_back(piece_variable(k) + "=" + pieces[k]);
  std::vector<std::string> argv = shell.argv;
  for (const char* word : {"-c", "--"}) argv.push_back(word);
  argv.push_back(text);
  std::vector<char*> envp, args;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDONLY);
    if (fd < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    execve(program.c_str(), args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << shell.label << " did not end: " << text;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // What ran in the background still counts: the test is the subreaper of
  // the shell's orphans, so the group is done when none is left to reap.
  for (;;) {
    const pid_t reaped = waitpid(-pid, &status, WNOHANG);
    if (reaped < 0) break;
    if (reaped == 0) {
      if (clock::now() > deadline) {
        kill(-pid, SIGKILL);
        ADD_FAILURE() << shell.label << " left processes running: " << text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ShellRun run;
  run.output = read_file(out);
  run.runs = parse_log(std::filesystem::exists(log) ? read_file(log) : "");
  return run;
}

std::string with_dir(const std::string& text, const std::string& dir) {
  std::string result = text;
  for (size_t at = 0; (at = result.find("@D", at)) != std::string::npos; at += dir.size())
    result.replace(at, 2, dir);
  return result;
}

class ShellDifferentialTest : public ZenloTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ShellDifferentialTest, NamesStayData) {
  const Case& c = GetParam();
  TempDir scratch;
  std::filesystem::create_directory(scratch.file("bin"));
  std::filesystem::create_symlink(PRINT_ARGS_BINARY, scratch.file("bin/args"));

  make_list(1);
  file_table[0].name = file_names.keep(c.name);
  slashoption_on = 1;
  std::strcpy(current_dir, "/w/");
  const PrefixExpansion first = expand_prefix_command(c.typed, 0);
  if (c.outcomes.empty()) {
    EXPECT_NE(first.refusal, "") << "should be refused; runs " << first.text;
    return;
  }
  ASSERT_EQ(first.refusal, "");

  for (const Shell& shell : shells()) {
    const std::string program = find_program(shell.program);
    if (program.empty()) continue;  // ShellsInstalled says so
    SCOPED_TRACE(shell.label);
    TempDir dir;
    for (const std::string& other : c.others) dir.make_file(other);
    dir.make_file(c.name);
    std::strcpy(current_dir, (dir.path() + "/").c_str());
    const PrefixExpansion expanded = expand_prefix_command(c.typed, 0);
    const ShellRun run =
        run_shell(shell, program, expanded.text, expanded.pieces, dir.path(), scratch.path());
    const Outcome* wanted = nullptr;
    for (const Outcome& o : c.outcomes)
      if (wanted == nullptr && (o.shells & shell.bit) != 0) wanted = &o;
    ASSERT_NE(wanted, nullptr) << "the case names no outcome for this shell";
    Invocations runs = wanted->runs;
    for (auto& args : runs)
      for (std::string& arg : args) arg = with_dir(arg, dir.path());
    EXPECT_EQ(run.runs, runs) << "ran" << describe(run.runs) << "\nmeant" << describe(runs)
                              << "\ntext: " << expanded.text << "\nshell said: " << run.output;
    std::set<std::string> left = {c.name};
    left.insert(c.others.begin(), c.others.end());
    left.insert(c.created.begin(), c.created.end());
    EXPECT_EQ(entries(dir.path()), left)
        << "text: " << expanded.text << "\nshell said: " << run.output;
    // The echo line, run as it reads, does the same.
    for (const std::string& made : c.created) std::filesystem::remove(dir.file(made));
    const ShellRun shown =
        run_shell(shell, program, expanded.shown, expanded.pieces, dir.path(), scratch.path());
    EXPECT_EQ(shown.runs, runs) << "the echo line ran" << describe(shown.runs)
                                << "\nshown: " << expanded.shown
                                << "\nshell said: " << shown.output;
    EXPECT_EQ(entries(dir.path()), left) << "shown: " << expanded.shown;
  }
}

const std::string KEEP = "keep,victim.txt";

// The issue's attacks first, then the shell's syntax round a code.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ShellDifferentialTest,
    ::testing::Values(
        // A comment start inside a word is none; ${ } closed before it.
        Case{"a;touch PWNED;b.c",
             "args / ${HOME}#/N.bak",
             {{ALL, {{"@D/a;touch PWNED;b.c", "/home/h#a;touch PWNED;b..bak"}}}}},
        // case inside $( ): where its patterns' ) end is not modelled.
        Case{"a b;touch PWNED.txt", "args \"$(case x in x) args / ;; esac)\"", {}},
        Case{"a b;touch PWNED.txt",
             "case x in x) args / ;; esac",
             {{ALL, {{"@D/a b;touch PWNED.txt"}}}}},
        Case{"*.c", "case x in /N) args a;; *) args b;; esac", {{ALL, {{"b"}}}}},
        Case{"x.y", "case x. in /N) args a;; *) args b;; esac", {{ALL, {{"a"}}}}},
        Case{"a$(touch PWNED)b.c", "case / in *) args /N;; esac", {{ALL, {{"a$(touch PWNED)b."}}}}},
        // Behind >& a word of digits or - is a descriptor, not a file.
        Case{"a$(touch PWNED)b.c", "args / >& /N.log", {}}, Case{"x.1", "args / >&/E", {}},
        Case{"x.1", "args / <& /E", {}},
        Case{"a$(touch PWNED)b.c",
             "args / >/N.log 2>&1",
             {{ALL, {{"@D/a$(touch PWNED)b.c"}}}},
             {},
             {"a$(touch PWNED)b..log"}},
        // $' ' and $" " are read each their own way.
        Case{"x\\';touch PWNED;#.txt", "args $/N", {}},
        Case{"x\\';touch PWNED;#.txt", "args $'/N'", {}},
        Case{"x\";touch PWNED;#.txt", "args $\"/N\"", {}}, Case{"x.HOME", "args \"$/E\"", {}},
        Case{"b.c", "args $U/N", {{ALL, {{"b."}}}}},
        // Brace expansion never sees a comma of a name.
        Case{"keep,victim.txt",
             "args {/NE,/N.bak}",
             {{BRACES, {{KEEP, "keep,victim..bak"}}},
              {ALL, {{"{keep,victim.txt,keep,victim..bak}"}}}},
             {"keep", "victim.txt"}},
        Case{"a,b", "args {x,y}/N", {{BRACES, {{"xa,b.", "ya,b."}}}, {ALL, {{"{x,y}a,b."}}}}},
        // Arithmetic, and what only looks like it.
        Case{"$(touch PWNED)", "args $(( / ))", {}},
        Case{"x.$(touch PWNED)", "args \"$((1+/E))\"", {}}, Case{"x.5", "((/E)) ; args x", {}},
        Case{"x)touch PWNED(", "args $((args /) )", {}},
        Case{"a b.c", "args $((2)) /", {{ALL, {{"2", "@D/a b.c"}}}}},
        Case{"a b;touch PWNED",
             "args \"$( (args / ) )\"",
             {{ALL, {{"@D/a b;touch PWNED"}, {"<@D/a b;touch PWNED>"}}}}},
        Case{"a b;touch PWNED", "( (args / ) )", {{ALL, {{"@D/a b;touch PWNED"}}}}},
        // bash's process substitution: a command line of its own.
        Case{"a b;touch PWNED",
             ": <(args /)#",
             {{ANY_BASH | BUSYBOX, {{"@D/a b;touch PWNED"}}}, {ALL, {}}}},
        // A subscript is arithmetic in bash and mksh.
        Case{"$(touch PWNED)", "a[/N]=1", {}}, Case{"$(touch PWNED)", "args a[/N]", {}},
        Case{"x.a[$(touch PWNED)]", "[[ -n /E ]]", {}},
        Case{"x.a[$(touch PWNED)]", "test -v /E", {}}, Case{"x.a[$(touch PWNED)]", "[ -v /E ]", {}},
        Case{"x.a[$(touch PWNED)]", "printf -v /E x", {}},
        // mksh reads the operands of test's numeric comparisons, and of
        // shift and ulimit, as arithmetic.
        Case{"x.a[$(touch PWNED)]", "[ /E -eq 1 ]; args x", {}},
        Case{"x.a[$(touch PWNED)]", "test 1 -lt /E", {}},
        Case{"x.a[$(touch PWNED)]", "shift /E", {}},
        Case{"x.a[$(touch PWNED)]", "ulimit -t /E", {}},
        Case{"a b$(touch PWNED)",
             "[ -f / ] && [ 1 -eq 1 ] && args /",
             {{ALL, {{"@D/a b$(touch PWNED)"}}}}},
        // A value assigned to a variable: bash and mksh read it as arithmetic
        // when the variable is an integer (typeset -i, RANDOM, OPTIND, ...).
        Case{"x.a[$(touch PWNED)]", "OPTIND=/E", {}},
        Case{"x.a[$(touch PWNED)]", "X=1 RANDOM=/E args x", {}},
        Case{"x.a[$(touch PWNED)]", "if true; then OPTIND=/E; fi", {}},
        Case{"x.a[$(touch PWNED)]", "for OPTIND in /E; do :; done", {}},
        Case{"x.a[$(touch PWNED)]",
             "args OPTIND=/E if=/N",
             {{ALL, {{"OPTIND=a[$(touch PWNED)]", "if=x."}}}}},
        Case{"x.a[$(touch PWNED)]", "env OPTIND=/E args x", {{ALL, {{"x"}}}}},
        // bash's compgen expands the words of its -W.
        Case{"a$(touch PWNED)", "compgen -W /", {}},
        // A redirection inside a command changes nothing of what its words are.
        Case{"$(touch PWNED)", "eval >/dev/null args /", {}},
        Case{"$(touch PWNED)", "eval 2>&1 args /", {}},
        Case{"$(touch PWNED)", ">/dev/null eval args /", {}},
        Case{"$(touch PWNED)", "2>/dev/null eval args /", {}},
        Case{"$(touch PWNED)", "sh -c 2>/dev/null 'args /'", {}},
        Case{"x.a[$(touch PWNED)]", "test >/dev/null -v /E", {}},
        Case{"$(touch PWNED)", "eval &>/dev/null args /", {}},
        Case{"$(touch PWNED)", "X=\"\" eval args /", {}},
        Case{"x.a[$(touch PWNED)]", "time -p OPTIND=/E args x", {}},
        Case{"a b$(touch PWNED)",
             "args >/dev/null /N; args /",
             {{ALL, {{"a b$(touch PWNED)."}, {"@D/a b$(touch PWNED)"}}}}},
        // ${ }, nested $( ) and backquotes.
        Case{"$(touch PWNED)", "args ${HOME:-/N}", {}},
        Case{"a;touch PWNED", "args \"${HOME}\"/N", {{ALL, {{"/home/ha;touch PWNED."}}}}},
        Case{"a\"b$(touch PWNED)'c.d",
             "args \"$(args \"$(args /)\")\"",
             {{ALL,
               {{"@D/a\"b$(touch PWNED)'c.d"},
                {"<@D/a\"b$(touch PWNED)'c.d>"},
                {"<<@D/a\"b$(touch PWNED)'c.d>>"}}}}},
        Case{"a'b", "args \"$(args '/')\"", {{ALL, {{"@D/a'b"}, {"<@D/a'b>"}}}}},
        Case{"a$(touch PWNED)b",
             "args `args /`",
             {{ALL, {{"@D/a$(touch PWNED)b"}, {"<@D/a$(touch", "PWNED)b>"}}}}},
        Case{"a`touch PWNED`b\\c$d",
             "args `args /`",
             {{ALL, {{"@D/a`touch PWNED`b\\c$d"}, {"<@D/a`touch", "PWNED`b\\c$d>"}}}}},
        // ` ` ends at the next backquote, whatever quote or comment is open in it.
        // (dash, busybox and mksh read the text of ` ` with the rest, and its open
        // quote is an error of the whole line).
        Case{"a'b;touch PWNED",
             "args `args '` '/'",
             {{DASH | BUSYBOX | MKSH, {}}, {ALL, {{"@D/a'b;touch PWNED"}}}}},
        Case{"a'b;touch PWNED", "args `args # x` /", {{ALL, {{}, {"@D/a'b;touch PWNED"}}}}},
        Case{"a'b;touch PWNED",
             "args `args \"` \"/\"",
             {{DASH | BUSYBOX | MKSH, {}}, {ALL, {{"@D/a'b;touch PWNED"}}}}},
        Case{"a$(touch PWNED)b", "args \"`args /`\"", {}},
        Case{"a$(touch PWNED)b", "args `args \\$ /`", {}},
        // Here-documents.
        Case{"$(touch PWNED)", "args <<x /", {}}, Case{"$(touch PWNED)", "args <<</N", {}},
        // Words a shell reads again as code, or as a variable's name.
        Case{"$(touch PWNED)", "eval args /", {}}, Case{"$(touch PWNED)", "trap 'args /' EXIT", {}},
        Case{"$(touch PWNED)", "sh -c 'args /'", {}},
        Case{"$(touch PWNED)", "bash -c 'args /'", {}},
        Case{"a b$(touch PWNED)", "sh -c 'args \"$1\"' sh /", {{ALL, {{"@D/a b$(touch PWNED)"}}}}},
        Case{"x.a[$(touch PWNED)]", "read /E < /dev/null", {}},
        Case{"x.a[$(touch PWNED)]", "export /E", {}}, Case{"x.a[$(touch PWNED)]", "let x=/E", {}},
        Case{"x.a[$(touch PWNED)]", "declare x=/E", {}},
        Case{"x.a[$(touch PWNED)]", "unset /E", {}}, Case{"x.a[$(touch PWNED)]", "alias x=/E", {}},
        Case{"$(touch PWNED)", ". /", {}}, Case{"$(touch PWNED)", "source /", {}},
        Case{"a b$(touch PWNED)", "args eval /", {{ALL, {{"eval", "@D/a b$(touch PWNED)"}}}}},
        Case{"a b$(touch PWNED)", "X=/N; export X", {}},
        Case{"a b$(touch PWNED)", "export X=/N", {}},
        // The user's quotes, comments, ~ and assignments.
        Case{"it's \"q\".$x", "args '/N'x\"/E\"", {{ALL, {{"it's \"q\".x$x"}}}}},
        Case{"a'b", "args '/ '", {{ALL, {{"@D/a'b "}}}}},
        Case{"a\"b`c", "args \"/\"", {{ALL, {{"@D/a\"b`c"}}}}},
        Case{"a b;touch PWNED", "args / # /N", {{ALL, {{"@D/a b;touch PWNED"}}}}},
        Case{"x\ntouch PWNED\n.t", "args hi #/N", {}},
        Case{"x.root", "args ~/E", {{ALL, {{"~root"}}}}},
        Case{"a b", "args ~ /", {{ALL, {{"/home/h", "@D/a b"}}}}},
        Case{"a.PATH", "/E=1 args x", {{ALL, {}}}},
        Case{"x.if", "/E true; then touch PWNED; fi", {{ALL, {}}}},
        // An empty piece keeps the quotes of its reference: no reserved
        // word and no assignment is made of the text round it.
        Case{"Makefile", "!/E args x", {{ALL, {}}}},
        Case{"Makefile", "i/Ef true; then touch PWNED; fi", {{ALL, {}}}},
        Case{"Makefile", "X/E=1 args x", {{ALL, {}}}},
        Case{"Makefile", "args `true`/E $U/E x", {{ALL, {{"", "", "x"}}}}},
        Case{"-rf", "args /N", {{ALL, {{"./-rf."}}}}},
        Case{"Makefile", "args /E x", {{ALL, {{"", "x"}}}}},
        Case{"a\nb", "args /", {{ALL, {{"@D/a\nb"}}}}},
        Case{"a b", "args \\/N", {{ALL, {{"/N", "@D/a b"}}}}},
        Case{"a b;c", "args", {{ALL, {{"@D/a b;c"}}}}},
        // Compound commands and functions.
        Case{"a b;touch PWNED", "for f in / /N; do args \"$f\"; done", {}},
        Case{"a b;touch PWNED",
             "for f in x; do args \"$f\" / ; done",
             {{ALL, {{"x", "@D/a b;touch PWNED"}}}}},
        Case{"a b;touch PWNED", "f() { args \"$1\"; }; f /", {{ALL, {{"@D/a b;touch PWNED"}}}}},
        Case{"a b;touch PWNED", "{ args / ; }", {{ALL, {{"@D/a b;touch PWNED"}}}}},
        Case{"a b;touch PWNED", "if true; then args /N; fi", {{ALL, {{"a b;touch PWNED."}}}}},
        Case{"a b;touch PWNED", "command args /", {{ALL, {{"@D/a b;touch PWNED"}}}}},
        Case{"a b;touch PWNED", "env args /", {{ALL, {{"@D/a b;touch PWNED"}}}}},
        Case{"a b;touch PWNED", "exec args /", {{ALL, {{"@D/a b;touch PWNED"}}}}}));

// The shells this test runs; one that is missing is named here (CI and
// scripts/ensure-deps --test install them all).
TEST(ShellDifferential, ShellsInstalled) {
  std::string missing;
  for (const Shell& shell : shells())
    if (find_program(shell.program).empty() && missing.find(shell.program) == std::string::npos)
      missing += std::string(missing.empty() ? "" : ", ") + shell.program;
  if (!missing.empty())
    GTEST_SKIP() << "not installed, not tested: " << missing
                 << " (scripts/ensure-deps --test installs them)";
}

}  // namespace
