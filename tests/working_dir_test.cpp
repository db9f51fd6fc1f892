// The directory on the screen is the directory commands act in: renamed or
// removed from outside, or entered by a path too long to be known.
#include "dirlist/working_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/host_commands.h"
#include "commands/interpreter.h"
#include "commands/prefix_commands.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "dirlist/typed_commands.h"
#include "key_loop.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "screen/scrolling.h"
#include "screen/sort_commands.h"
#include "startup.h"
#include "support/zenlo_fixture.h"
#include "textutil/strings.h"

namespace {

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
}

// Directories nested below top until the path is length bytes long or a
// little more, made and taken apart a step at a time, since a path beyond
// what the system reports is too long for one call. The process is left in
// the deepest; what a test put there it removes itself.
struct DeepChain {
  DeepChain(const std::string& top, size_t length) : path(top) {
    if (chdir(top.c_str()) != 0) return;
    while (path.size() < length) {
      const std::string name(std::min<size_t>(200, length - path.size()), 'd');
      if (mkdir(name.c_str(), 0755) != 0 || chdir(name.c_str()) != 0) return;
      path += "/" + name;
      names.push_back(name);
    }
    made = true;
  }
  ~DeepChain() {
    if (names.empty() || chdir(path.c_str()) != 0) return;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
      if (chdir("..") != 0) return;
      rmdir(name->c_str());
    }
  }
  std::string path;
  std::vector<std::string> names;
  bool made = false;
};

// Exchanges two names at once, as renameat2 RENAME_EXCHANGE does: a
// directory and a symbolic link trade places with no moment between.
bool exchange(int from_dir, const char* from, int to_dir, const char* to) {
  return renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE) == 0;
}

class WorkingDirTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
    top = real_path(dir.path());
  }

  int row_of(const std::string& name) {
    for (int i = 0; i < file_count; ++i) {
      if (name == file_table[i].name) return 3 + i - top_line;
    }
    ADD_FAILURE() << "not listed: " << name;
    return 3;
  }

  bool header_names(const std::string& path) {
    return vp->row_text(1).rfind("Path = " + path + "*", 0) == 0;
  }

  // The listed directory moved away from outside, and a new one of its name
  // holding a file of the same name.
  void rename_from_outside() {
    ASSERT_EQ(rename((top + "/shown").c_str(), (top + "/shown.old").c_str()), 0);
    ASSERT_EQ(mkdir((top + "/shown").c_str(), 0755), 0);
    write_file(top + "/shown/a.txt", "new\n");
    write_file(top + "/shown/b.txt", "new\n");
  }

  // top/a/<listed> is the directory to list, holding mine.txt; top/victim
  // holds a look-alike <listed> with theirs.txt, and top/link is a symbolic
  // link to top/victim, which a swap of top/a and top/link puts in a's place.
  void make_look_alike(const std::string& listed) {
    for (const std::string& sub :
         std::vector<std::string>{"a", "a/" + listed, "victim", "victim/" + listed})
      dir.make_dir(sub);
    write_file(top + "/a/" + listed + "/mine.txt", "mine\n");
    write_file(top + "/victim/" + listed + "/theirs.txt", "theirs\n");
    ASSERT_EQ(symlink((top + "/victim").c_str(), (top + "/link").c_str()), 0);
    top_fd = open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top_fd, 0);
  }

  void TearDown() override {
    if (top_fd >= 0) close(top_fd);
    ZenloTest::TearDown();
  }

  TempDir dir;
  std::string top;
  int top_fd = -1;
};

}  // namespace

TEST_F(WorkingDirTest, RenamedFromOutsideNothingRunsUntilTheScreenShowsWhere) {
  dir.make_dir("shown");
  write_file(top + "/shown/a.txt", "old\n");
  list(top + "/shown");
  const int row = row_of("a.txt");
  rename_from_outside();

  cursor_row = row;
  cursor_col = 1;
  type_char('r');
  type_char('m');
  int bells = vp->bells;
  EXECUTE();
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(read_file(top + "/shown/a.txt"), "new\n");
  EXPECT_TRUE(header_names(top + "/shown.old/")) << vp->screen_dump();
  // ENTER again: it runs where the list is.
  vp->type_bytes("x");
  EXECUTE();

  EXPECT_EQ(vp->bells, bells + 1);
  ASSERT_EQ(vp->commands_run.size(), 1u);
  EXPECT_EQ(ran()[0], "rm " + top + "/shown.old/a.txt");
  EXPECT_EQ(read_file(top + "/shown/a.txt"), "new\n");
  EXPECT_FALSE(std::filesystem::exists(top + "/shown.old/a.txt"));
  EXPECT_EQ(current_dir, top + "/shown.old/");
}

// An earlier line of the batch moves the listed directory: the next line is
// refused, keeps its command and stops the batch, so the line after keeps
// its own too; only the line that ran gets the run mark, and the status
// line says which line was refused and why.
TEST_F(WorkingDirTest, ALineRefusedByTheDirectoryCheckKeepsItsCommand) {
  dir.make_dir("shown");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) write_file(top + "/shown/" + name, "x\n");
  list(top + "/shown");
  SNAME();  // a.txt's line runs first
  type_over(listed_index("a.txt"), 1, "cd .. && mv shown gone; : /");
  type_over(listed_index("b.txt"), 1, "rm");
  type_over(listed_index("c.txt"), 1, "rm");
  process_prefix_commands();
  ASSERT_EQ(vp->commands_run.size(), 1u) << ::testing::PrintToString(ran()) << vp->plain;
  EXPECT_TRUE(std::filesystem::exists(top + "/gone/b.txt"));
  EXPECT_EQ(line_table[listed_index("a.txt")][0], '*');
  for (const char* name : {"b.txt", "c.txt"}) {
    EXPECT_TRUE(holds_command(listed_index(name))) << name;
    EXPECT_EQ(std::string(line_table[listed_index(name)]).substr(0, 3), "rm ") << name;
  }
  ASSERT_NE(status_result, nullptr);
  EXPECT_STREQ(status_result, "b.txt not run: the directory moved");
}

// A directory that can no longer be looked at (a file system that stopped
// answering) never locks the user in: prefix commands are refused with the
// reason and keep their commands, and CD still leads out.
TEST_F(WorkingDirTest, ALostDirectoryLeavesTheWayOutOpen) {
  dir.make_dir("shown");
  dir.make_dir("elsewhere");
  write_file(top + "/shown/a.txt", "x\n");
  list(top + "/shown");
  type_over(listed_index("a.txt"), 1, "rm");
  vfs.path_errors[top + "/shown"] = ENOTCONN;
  process_prefix_commands();
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_TRUE(holds_command(listed_index("a.txt")));
  ASSERT_NE(status_result, nullptr);
  EXPECT_STREQ(status_result, "a.txt not run: not answering");

  // A command typed on the command line runs in the nearest directory above
  // that is still there, and says so; INT2E OFF and ON.
  for (int resident : {0, 1}) {
    int2e_on = resident;
    vp->plain.clear();
    char line[] = "pwd";
    run_host_command(line);
    EXPECT_NE(
        vp->plain.find("The listed directory is lost (not answering); this runs in " + top + "/\n"),
        std::string::npos)
        << vp->plain;
    EXPECT_TRUE(vp->plain.ends_with(">>> pwd\n" + top + "\n")) << vp->plain;
  }
  int2e_on = 0;

  copy_text(command_line, ("cd " + top + "/elsewhere").c_str(), sizeof command_line);
  EXECUTE();
  vfs.path_errors.clear();
  EXPECT_EQ(std::string(current_dir), top + "/elsewhere/");
}

TEST_F(WorkingDirTest, RefreshAfterARenameListsWhereCommandsRun) {
  dir.make_dir("shown");
  write_file(top + "/shown/a.txt", "old\n");
  list(top + "/shown");
  rename_from_outside();

  vp->type_bytes(key_bytes("F2") + "rm a.txt\r" + "x" + key_bytes("F3"));
  int bells = vp->bells;
  key_loop();

  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_EQ(current_dir, top + "/shown.old/");
  EXPECT_EQ(file_count, 2) << "'..' and a.txt of shown.old, not b.txt of the new shown";
  EXPECT_FALSE(std::filesystem::exists(top + "/shown.old/a.txt"));
  EXPECT_EQ(read_file(top + "/shown/a.txt"), "new\n");
}

TEST_F(WorkingDirTest, RemovedFromOutsideTheBellOnceThenCommandsRunAgain) {
  dir.make_dir("gone");
  list(top + "/gone");
  ASSERT_EQ(rmdir((top + "/gone").c_str()), 0);

  int bells = vp->bells;
  EXPECT_FALSE(confirm_working_dir());
  EXPECT_EQ(vp->bells, bells + 1);
  // No path names it now; it is shown by the name the system gives it.
  EXPECT_EQ(std::string(current_dir).rfind(top + "/gone", 0), 0u) << current_dir;
  EXPECT_TRUE(working_dir_shown());
  vp->type_bytes("cd " + top + "\r" + key_bytes("F3"));
  key_loop();
  EXPECT_EQ(current_dir, top + "/");
}

TEST_F(WorkingDirTest, ChangeToAPathTooLongToKnowIsUndone) {
  // Directories nested below the temporary one until the path nearly fills
  // what the system can report, then one more that takes it beyond.
  DeepChain chain(top, PATH_MAX - 30);
  ASSERT_TRUE(chain.made);
  const std::string& parent = chain.path;
  const std::string deeper(40, 'e');
  ASSERT_EQ(mkdir(deeper.c_str(), 0755), 0);
  ASSERT_GT(parent.size() + 1 + deeper.size(), static_cast<size_t>(PATH_MAX));
  char empty[] = "";
  set_file_spec(empty);
  ASSERT_EQ(current_dir, parent + "/");

  int bells = vp->bells;
  vp->type_bytes("cd " + deeper + "\rtouch here\r" + "x" + key_bytes("F3"));
  key_loop();
  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_NE(scan_status, 0);
  EXPECT_EQ(current_dir, parent + "/");
  struct stat here;
  EXPECT_EQ(stat("here", &here), 0) << "the command ran in the directory shown";
  EXPECT_NE(stat((deeper + "/here").c_str(), &here), 0);

  // Nor is it entered from the list.
  cursor_row = row_of(deeper);
  bells = vp->bells;
  EXEC_ZENLO();
  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_EQ(current_dir, parent + "/");

  unlink("here");
  rmdir(deeper.c_str());
}

// The path Zenlo reads for the header may lead elsewhere a moment later,
// when someone swaps an ancestor back: the list is read from the directory
// that the process holds, never by that path.
TEST_F(WorkingDirTest, RefreshAfterASwapListsTheHeldDirectory) {
  make_look_alike("shown");
  list(top + "/a/shown");
  if (!exchange(top_fd, "a", top_fd, "link"))
    GTEST_SKIP() << "this file system cannot exchange names: " << std::strerror(errno);
  vfs.after_path_read = [&] { EXPECT_TRUE(exchange(top_fd, "a", top_fd, "link")); };

  int bells = vp->bells;
  REFRESH();
  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_TRUE(header_names(top + "/link/shown/")) << vp->screen_dump();
  EXPECT_NE(index_of("mine.txt"), -1);
  EXPECT_EQ(index_of("theirs.txt"), -1) << "the look-alike behind the swapped name was listed";
}

// EXEC/ZENLO on a subdirectory while an ancestor is swapped: it enters the
// listed directory's own subdirectory, not the look-alike's behind the path.
TEST_F(WorkingDirTest, EnteringASubdirectoryDuringASwapStaysInTheHeldTree) {
  make_look_alike("shown");
  dir.make_dir("a/shown/sub");
  write_file(top + "/a/shown/sub/mine.txt", "mine\n");
  dir.make_dir("victim/shown/sub");
  list(top + "/a/shown");
  cursor_row = row_of("sub");
  cursor_col = 1;
  vfs.before_change = [&] { EXPECT_TRUE(exchange(top_fd, "a", top_fd, "link")); };
  if (!exchange(top_fd, "a", top_fd, "link") || !exchange(top_fd, "a", top_fd, "link"))
    GTEST_SKIP() << "this file system cannot exchange names: " << std::strerror(errno);

  EXEC_ZENLO();
  EXPECT_EQ(current_dir, top + "/link/shown/sub/");
  EXPECT_NE(index_of("mine.txt"), -1) << vp->screen_dump();
}

// Swapped into a place that no path the system can report leads to: the
// header says the directory has no path instead of showing the old one,
// which names the look-alike now; the list is still the directory's own,
// no shell command runs, and CD leaves it.
TEST_F(WorkingDirTest, SwappedWhereNoPathLeadsTheHeaderSaysSo) {
  const std::string listed(120, 'l');
  make_look_alike(listed);
  DeepChain chain(top, PATH_MAX - 60);
  ASSERT_TRUE(chain.made);
  ASSERT_EQ(symlink((top + "/victim").c_str(), "s"), 0);
  const int deep_fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(deep_fd, 0);
  ASSERT_GT(chain.path.size() + 3 + listed.size(), static_cast<size_t>(PATH_MAX));
  list(top + "/a/" + listed);
  if (!exchange(top_fd, "a", deep_fd, "s")) {
    unlinkat(deep_fd, "s", 0);
    close(deep_fd);
    GTEST_SKIP() << "this file system cannot exchange names: " << std::strerror(errno);
  }

  int bells = vp->bells;
  REFRESH();
  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_EQ(vp->row_text(1).rfind("Path = (directory without a path)/*", 0), 0u)
      << vp->screen_dump();
  EXPECT_NE(index_of("mine.txt"), -1);
  EXPECT_EQ(index_of("theirs.txt"), -1) << "the look-alike behind the old path was listed";

  std::strcpy(command_line, "rm -f mine.txt");
  bells = vp->bells;
  execute_command();
  EXPECT_EQ(vp->bells, bells + 1);
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(access("mine.txt", F_OK), 0);

  std::strcpy(command_line, "cd ..");
  execute_command();
  EXPECT_EQ(current_dir, chain.path + "/s/");
  EXPECT_NE(index_of(listed), -1);

  EXPECT_TRUE(exchange(top_fd, "a", deep_fd, "s"));
  EXPECT_EQ(unlinkat(deep_fd, "s", 0), 0);
  close(deep_fd);
  EXPECT_EQ(read_file(top + "/victim/" + listed + "/theirs.txt"), "theirs\n");
}

// A command that swaps its own directory's ancestor: its line shows the
// file it ran on, not the one of that name behind the new path.
TEST_F(WorkingDirTest, TheLineOfACommandIsReadFromTheHeldDirectory) {
  make_look_alike("shown");
  write_file(top + "/victim/shown/mine.txt", std::string(500, 'x'));
  list(top + "/a/shown");
  const int mine = listed_index("mine.txt");
  type_over(mine, 1, "mv ../../a ../../b && ln -s victim ../../a; : /");
  process_prefix_commands();
  ASSERT_EQ(vp->commands_run.size(), 1u);
  ASSERT_TRUE(std::filesystem::is_symlink(top + "/a"));
  EXPECT_EQ(file_table[mine].size, 5u) << "the look-alike's mine.txt was read";
}

namespace {

// A process of its own that swaps two names of top over and over until it
// is killed, which its end does, also when the test fails early; should the
// test's process die, the system kills it too.
class Swapper {
 public:
  Swapper(int top_fd, const char* a, const char* b) {
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
      for (;;) exchange(top_fd, a, top_fd, b);
    }
  }
  ~Swapper() { stop(); }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace

// While someone swaps an ancestor of the listed directory with a link to a
// look-alike tree, commands act in the directory listed and nowhere else: a
// batch of prefix commands with RELATIVE ON and a command typed with a
// plain name, INT2E OFF and ON, 20 tries each. Which of them run is a
// matter of timing (a command whose directory's path leads elsewhere at the
// check does not run); the verdict is only that the look-alike's files are
// never touched. With RELATIVE OFF, / is a path that the command reads
// again, which such a swap can send elsewhere (see docs/commands.md).
TEST_F(WorkingDirTest, ASwappedAncestorNeverSendsACommandElsewhere) {
  const std::vector<std::string> batch = {"one.txt", "two.txt", "three.txt"};
  make_look_alike("shown");
  for (const std::string& name : batch) write_file(top + "/victim/shown/" + name, "theirs\n");
  write_file(top + "/victim/shown/notes.txt", "theirs\n");
  if (!exchange(top_fd, "a", top_fd, "link") || !exchange(top_fd, "a", top_fd, "link"))
    GTEST_SKIP() << "this file system cannot exchange names: " << std::strerror(errno);
  list(top + "/a/shown");
  relative_on = 1;

  auto look_alike_untouched = [&] {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(top + "/victim/shown")) {
      names.insert(file.path().filename().string());
      if (read_file(file.path().string()) != "theirs\n") return false;
    }
    return names ==
           std::set<std::string>{"one.txt", "two.txt", "three.txt", "notes.txt", "theirs.txt"};
  };
  // One try: the files made anew in the directory the process is in (a
  // relative path, which no swap can redirect), the list read again, "rm"
  // typed on the batch's lines and the command line run with them.
  auto one_try = [&] {
    for (const std::string& name : batch) write_file(name, "mine\n");
    write_file("notes.txt", "mine\n");
    REFRESH();
    for (const std::string& name : batch) type_over(listed_index(name), 1, "rm");
    std::strcpy(command_line, "rm -f notes.txt");
    execute_command();
    process_prefix_commands();
  };

  for (int int2e : {0, 1}) {
    int2e_on = int2e;
    Swapper swapper(top_fd, "a", "link");
    ASSERT_TRUE(swapper.started());
    for (int attempt = 0; attempt < 20; ++attempt) {
      SCOPED_TRACE("INT2E " + std::to_string(int2e) + ", try " + std::to_string(attempt));
      one_try();
      ASSERT_TRUE(look_alike_untouched());
    }
    swapper.stop();
    // The names as they were, for a last try without the swaps, in which
    // every command runs: the tries above were able to act.
    if (std::filesystem::is_symlink(top + "/a")) {
      ASSERT_TRUE(exchange(top_fd, "a", top_fd, "link"));
    }
    vp->forget_commands();
    one_try();
    EXPECT_EQ(vp->commands_run.size(), batch.size() + 1);
    for (const std::string& name : batch) EXPECT_NE(access(name.c_str(), F_OK), 0) << name;
    EXPECT_NE(access("notes.txt", F_OK), 0);
    EXPECT_TRUE(look_alike_untouched());
  }
}
