// Pending commands in plain sight: the typed columns of a line that the
// next ENTER would run are in reverse video, and the status line counts such
// lines, on screen or not.
#include <gtest/gtest.h>

#include <string>

#include "commands/prefix_commands.h"
#include "core/colors.h"
#include "core/globals.h"
#include "dirlist/typed_commands.h"
#include "platform/platform.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

constexpr int PENDING = WHITE | REVERSE_VIDEO;

class PendingTest : public ZenloTest {
 protected:
  // Zenlo started in a directory of files a.txt .. e.txt (and more when
  // asked), the keys typed.
  void run(const std::string& keys, int extra_files = 0) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) dir.make_file(name, 1);
    for (int i = 0; i < extra_files; ++i) dir.make_file("more" + std::to_string(i) + ".txt", 1);
    run_zenlo_on_keys(dir.path(), "sname" + key_bytes("ENTER") + keys);
  }

  int row_of(const std::string& name) {
    for (int row = 3; row <= vp->rows(); ++row)
      if (vp->row_text(row).find(name) != std::string::npos) return row;
    ADD_FAILURE() << name << " not shown\n" << vp->screen_dump();
    return 0;
  }

  std::string status() { return vp->row_text(vp->rows()); }

  TempDir dir;
};

// Row 4 is a.txt after "..": the keys that reach it from the command line.
std::string to_first_file() { return key_bytes("DOWN") + key_bytes("DOWN") + key_bytes("HOME"); }

TEST_F(PendingTest, TypedColumnsOfAPendingCommandAreInReverseVideo) {
  run(to_first_file() + "rm" + key_bytes("END"));
  const int row = row_of("txt");
  ASSERT_EQ(vp->row_text(row).substr(0, 2), "rm");
  EXPECT_EQ(vp->color_at(1, row), PENDING);
  EXPECT_EQ(vp->color_at(2, row), PENDING);
  // The list's own text keeps the file area's colour.
  EXPECT_EQ(vp->color_at(11, row), YELLOW);
  EXPECT_NE(status().find("   Pending = 1"), std::string::npos) << status();
}

// What the next ENTER would not run is not marked, and a mark goes with
// its command: undone, run, or recalled.
TEST_F(PendingTest, OnlyWhatTheNextEnterRunsIsMarked) {
  const struct {
    const char* what;
    std::string keys;
    bool pending;
  } cases[] = {
      {"the run mark alone", "*", false},
      {"a recall", "?", false},
      {"= with nothing to repeat", "=", false},
      {"blanks only", "  ", false},
      {"a command", "ls", true},
      {"undone with ESC", "ls" + key_bytes("ESCAPE"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vp = std::make_unique<VirtualPlatform>(25, 80);
    set_platform(vp.get());
    reset_globals();
    TempDir fresh;
    for (const char* name : {"a.txt", "b.txt"}) fresh.make_file(name, 1);
    std::string keys = "sname" + key_bytes("ENTER") + to_first_file() + c.keys;
    if (c.keys.ends_with(key_bytes("ESCAPE"))) {
      // A lone ESC is ESCAPE once the wait for the rest of a sequence ends.
      vp->type_bytes(keys);
      vp->queue_pause(100);
      keys.clear();
    }
    run_zenlo_on_keys(fresh.path(), keys);
    const int row = 4;
    EXPECT_EQ(holds_command(top_line + row - FIRST_FILE_ROW), c.pending);
    EXPECT_EQ(vp->color_at(1, row) == PENDING, c.pending) << vp->screen_dump();
    EXPECT_EQ(status().find("Pending") != std::string::npos, c.pending) << status();
  }
}

TEST_F(PendingTest, ARunLineLosesItsMarkAndTheCountFollows) {
  // The space ends the pause after the commands' output.
  run(to_first_file() + "true" + key_bytes("DOWN") + key_bytes("HOME") + "true" +
      key_bytes("ENTER") + " ");
  EXPECT_EQ(status().find("Pending"), std::string::npos) << status();
  for (int row : {4, 5}) {
    EXPECT_EQ(vp->char_at(1, row), '*');
    EXPECT_NE(vp->color_at(1, row), PENDING);
  }
}

TEST_F(PendingTest, PendingColourIsAnArea) {
  run("color pending lightred" + key_bytes("ENTER") + to_first_file() + "rm");
  EXPECT_EQ(vp->color_at(1, row_of("txt")), LIGHTRED | REVERSE_VIDEO);
}

// Lines paged out of view still count.
TEST_F(PendingTest, LinesOffScreenCount) {
  run(to_first_file() + "rm" + key_bytes("PGDN"), 40);
  EXPECT_NE(status().find("Pending = 1"), std::string::npos) << status();
}

// RESETALL takes back every pending command, on screen or not, says how
// many went, and the next ENTER runs nothing.
TEST_F(PendingTest, ResetAllTakesBackEveryCommand) {
  run(to_first_file() + "echo ran" + key_bytes("DOWN") + key_bytes("HOME") + "*" +
          key_bytes("DOWN") + key_bytes("HOME") + "rm" + key_bytes("PGDN") + key_bytes("UP") +
          key_bytes("HOME") + "rm",
      40);
  EXPECT_NE(status().find("Pending = 3"), std::string::npos) << vp->screen_dump();
  vp->forget_commands();
  RESETALL();
  EXPECT_NE(status().find("   3 cleared"), std::string::npos) << status();
  EXPECT_EQ(status().find("Pending"), std::string::npos) << status();
  EXPECT_EQ(pending_count(), 0);
  for (int row = 3; row <= 22; ++row) EXPECT_NE(vp->color_at(1, row), PENDING) << row;
  process_prefix_commands();
  EXPECT_TRUE(vp->commands_run.empty());
}

// A command that failed shows its status behind the run mark, in the colour
// of FAILED; the status line says how many ran and failed, and FAILED puts
// the failed commands back, pending again. INT2E OFF and ON alike.
TEST_F(PendingTest, FailedCommandsShowTheirStatusAndComeBack) {
  for (int resident : {0, 1}) {
    SCOPED_TRACE(resident != 0 ? "INT2E ON" : "INT2E OFF");
    vp = std::make_unique<VirtualPlatform>(25, 80);
    set_platform(vp.get());
    reset_globals();
    TempDir fresh;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) fresh.make_file(name, 1);
    const std::string line = key_bytes("DOWN") + key_bytes("HOME");
    // The space ends the pause after the commands' output.
    run_zenlo_on_keys(fresh.path(), "int2e " + std::string(resident != 0 ? "on" : "off") +
                                        key_bytes("ENTER") + "sname" + key_bytes("ENTER") +
                                        to_first_file() + "true" + line + "false" + line +
                                        "sh -c 'exit 127'" + line + "kill -INT $$" +
                                        key_bytes("ENTER") + " ");
    const struct {
      int row;
      const char* mark;
    } marks[] = {{4, "*  "}, {5, "*1 "}, {6, "*127 "}, {7, "*INT "}};
    for (const auto& m : marks) {
      SCOPED_TRACE(m.mark);
      const std::string mark = m.mark;
      EXPECT_EQ(vp->row_text(m.row).substr(0, mark.size()), mark) << vp->screen_dump();
      EXPECT_EQ(vp->color_at(1, m.row), m.row == 4 ? YELLOW : LIGHTRED);
    }
    EXPECT_NE(status().find("Total Size = 4 B   4 ran, 3 failed"), std::string::npos) << status();
    // The marks are Zenlo's: nothing of them runs or counts as typed.
    EXPECT_EQ(pending_count(), 0);

    // FAILED puts the three back as typed, pending; ENTER runs nothing else.
    vp->forget_commands();
    run_zenlo_on_keys(fresh.path(), "failed" + key_bytes("ENTER"));
    EXPECT_TRUE(vp->commands_run.empty());
    EXPECT_EQ(pending_count(), 3);
    EXPECT_EQ(vp->row_text(6).substr(0, 16), "sh -c 'exit 127'") << vp->screen_dump();
    EXPECT_EQ(vp->color_at(1, 6), PENDING);
  }
}

// The status line's fields stay where they are; where the row is short
// the total goes to units first, then the count to its short form, and it
// is never left out. A count gone clears its text and nothing else.
TEST_F(PendingTest, StatusLineMakesRoomForTheCount) {
  init_defaults();
  make_list(3);
  for (int i = 0; i < 3; ++i) type_over(i, 1, "rm");
  const struct {
    int files;
    uint64_t total;
    const char* status;
  } cases[] = {
      {3, 0, "Line = 1       Files = 3       Total Size = 0 Bytes   Pending = 3"},
      {3, 48000000, "Line = 1       Files = 3       Total Size = 45.8 MiB   P=3"},
      {100000, 123456789012, "Line = 1         Files = 100000    Total Size = 115.0 GiB   P=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    status_file_count = c.files;
    total_size = c.total;
    paint_status();
    EXPECT_EQ(vp->row_text(25).substr(14), padded(c.status, 66));
  }
  vp->move_cursor(79, 25);
  vp->write_text("Z");
  for (int i = 0; i < 3; ++i) type_over(i, 1, "  ");
  total_size = 0;
  status_file_count = 3;
  paint_status();
  EXPECT_EQ(vp->row_text(25).substr(14),
            padded("Line = 1       Files = 3       Total Size = 0 Bytes", 64) + "Z ");
}

}  // namespace
