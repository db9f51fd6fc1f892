// The directory on the screen is the directory commands act in: renamed or
// removed from outside, or entered by a path too long to be known.
#include "dirlist/working_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "key_loop.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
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

  TempDir dir;
  std::string top;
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
  std::string parent = top;
  ASSERT_EQ(chdir(top.c_str()), 0);
  std::vector<std::string> names;
  while (parent.size() < PATH_MAX - 30) {
    const std::string name(std::min<size_t>(200, PATH_MAX - 30 - parent.size()), 'd');
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    parent += "/" + name;
    names.push_back(name);
  }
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

  // Taken apart step by step: the whole path is too long for one call.
  unlink("here");
  rmdir(deeper.c_str());
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    ASSERT_EQ(chdir(".."), 0);
    rmdir(name->c_str());
  }
}
