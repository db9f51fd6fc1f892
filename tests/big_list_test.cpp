// A directory of 100,000 files: every entry is listed, and every way of
// moving over the list reaches all of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/painting.h"
#include "screen/scrolling.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

constexpr int FILES = 100000;

std::string file_name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%06d.%s", i, i % 2 ? "txt" : "c");
  return name;
}

// The directory is made once and kept in the temporary directory: every
// test runs in a process of its own, and making 100,000 files costs seconds.
// It is made under a passing name and renamed into place whole, so tests
// started side by side never see it half made; its name holds the user's id,
// as another user's copy is closed to this one.
const std::string& big_dir() {
  static const std::string path = [] {
    const std::filesystem::path final_path =
        std::filesystem::temp_directory_path() /
        ("zenlo-test-100000-files-1-" + std::to_string(getuid()));
    if (std::filesystem::is_directory(final_path)) return final_path.string();
    std::string templ = (std::filesystem::temp_directory_path() / "zenlo-big-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) return final_path.string();
    for (int i = 0; i < FILES; ++i) {
      const std::string name = templ + "/" + file_name(i);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
    std::error_code error;
    std::filesystem::rename(templ, final_path, error);
    if (error) std::filesystem::remove_all(templ, error);  // another test was quicker
    return final_path.string();
  }();
  return path;
}

class BigListTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
    std::string spec = big_dir() + "/*";
    set_file_spec(spec.data());
    scan_directory();
    rebuild_lines();
    paint_screen();
  }

  static void execute(const std::string& text) {
    std::strcpy(command_line, text.c_str());
    EXECUTE();
  }

  // The name on a row of the file area, as the screen shows it.
  std::string name_on_row(int row) const { return vp->row_text(row).substr(10, 13); }
  static std::string shown_name(int i) {
    std::string name = file_name(i);
    return padded(name.substr(0, 7), 9) + padded(name.substr(8), 4);
  }
  std::string status() const { return vp->row_text(25); }
};

TEST_F(BigListTest, EveryEntryIsListedAndCounted) {
  EXPECT_EQ(file_count, FILES + 1);  // and ".."
  EXPECT_NE(status().find("Files = 100001"), std::string::npos) << status();
  execute("sname");
  EXPECT_STREQ(file_table[0].name, "..");
  for (int i = 0; i < FILES; ++i)
    ASSERT_EQ(file_table[static_cast<size_t>(i) + 1].name, file_name(i)) << i;
}

TEST_F(BigListTest, EveryWayOfMovingReachesTheWholeList) {
  execute("sname");
  execute("bottom");
  EXPECT_EQ(name_on_row(3), shown_name(FILES - 1));
  EXPECT_NE(status().find("Line = 100001"), std::string::npos) << status();

  execute(":70001");
  EXPECT_EQ(name_on_row(3), shown_name(69999));
  execute("+20000");
  EXPECT_EQ(name_on_row(3), shown_name(89999));
  execute("-40000");
  EXPECT_EQ(name_on_row(3), shown_name(49999));

  execute("/f098765");
  EXPECT_EQ(name_on_row(3), shown_name(98765));
  // The search read the lines on its way without keeping them.
  EXPECT_FALSE(line_table.built(95000));

  execute("top");
  EXPECT_EQ(vp->row_text(3).substr(10, 2), "..");
  PAGEDOWN();
  EXPECT_EQ(name_on_row(3), shown_name(19));

  execute("reverse");
  EXPECT_EQ(name_on_row(3), shown_name(FILES - 1));
  execute("sext");  // the .c files first, each extension in name order
  EXPECT_EQ(name_on_row(4), shown_name(0));
  execute(":50002");
  EXPECT_EQ(name_on_row(3), shown_name(1));
}

// GLOBAL runs a prefix command typed far down the list after the list has
// moved away from it.
TEST_F(BigListTest, GlobalReachesALineFarDown) {
  execute("sname");
  execute("global on");
  execute(":99001");
  const int index = 99000;
  ASSERT_EQ(file_table[index].name, file_name(98999));
  type_over(index, 1, "echo far");
  vp->type_bytes(" ");  // for the pause after the command's output
  execute("top");
  ASSERT_EQ(vp->commands_run.size(), 1u);
  EXPECT_EQ(ran()[0], "echo far " + big_dir() + "/" + file_name(98999));
  EXPECT_EQ(line_table[index][0], '*');
}

}  // namespace
