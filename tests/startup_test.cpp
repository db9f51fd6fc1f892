#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/startup.h"
#include "platform/virtual_platform.h"
#include "support/zenlo_fixture.h"

namespace {

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// argv for run_zenlo: a program path without a profile beside it, then words.
class Args {
 public:
  explicit Args(std::vector<std::string> words,
                std::string program = "/nonexistent-zenlo-dir/zenlo")
      : words_(std::move(words)) {
    words_.insert(words_.begin(), std::move(program));
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

}  // namespace

class StartupTest : public ZenloTest {
 protected:
  void enter(const TempDir& dir) { ASSERT_EQ(chdir(dir.path().c_str()), 0); }

  // Runs the main sequence until it waits for a key that was not queued:
  // the screen is then the one the user sees.
  void run_until_input_ends(Args args) {
    try {
      run_zenlo(args.argc(), args.argv());
      ADD_FAILURE() << "the key loop ended without a key";
    } catch (const NoMoreInput&) {
    }
  }

  std::string command_row_text() const { return vp->row_text(command_row); }
};

// --- The profile's lines -------------------------------------------------

struct ProfileCase {
  const char* label;
  std::string content;
  std::vector<std::string> commands;  // host commands expected, in order
};

TEST_F(StartupTest, ProfileLinesRunOnceEachInPiecesOf109) {
  const std::string long_line = "echo " + std::string(104, 'a') + std::string(41, 'b');
  const ProfileCase cases[] = {
      {"LF line ends", "echo one\necho two\n", {"echo one", "echo two"}},
      {"CR LF line ends", "echo one\r\necho two\r\n", {"echo one", "echo two"}},
      {"last line without newline", "echo one\necho two", {"echo one", "echo two"}},
      {"empty file", "", {}},
      {"150 characters", long_line + "\n", {long_line.substr(0, 109), std::string(41, 'b')}},
      {"109 characters and CR LF", long_line.substr(0, 109) + "\r\n", {long_line.substr(0, 109)}},
      {"comments and blank lines", "* a comment\n\n   \n  * indented\r\necho x\n", {"echo x"}},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("PROFILE.ZNL"), c.content);
    enter(dir);
    reset_globals();
    vp = std::make_unique<VirtualPlatform>();
    set_platform(vp.get());
    init_defaults();
    read_profile("/nonexistent-zenlo-dir/zenlo");
    EXPECT_EQ(vp->commands_run, c.commands);
  }
}

struct PlaceCase {
  const char* label;
  const char* in_cwd;      // profile content in the current directory, or nullptr
  const char* in_program;  // profile content beside the program, or nullptr
  bool cwd_profile_is_dir;
  bool relative_program;  // the program named as "bin/zenlo"
  std::vector<std::string> commands;
};

TEST_F(StartupTest, ProfileIsTakenFromTheCurrentDirectoryElseBesideTheProgram) {
  const PlaceCase cases[] = {
      {"current directory only", "echo cwd\n", nullptr, false, false, {"echo cwd"}},
      {"program directory only", nullptr, "echo prog\n", false, false, {"echo prog"}},
      {"both: only the current one", "echo cwd\n", "echo prog\n", false, false, {"echo cwd"}},
      {"neither", nullptr, nullptr, false, false, {}},
      {"program named by a relative path", nullptr, "echo prog\n", false, true, {"echo prog"}},
      {"a directory is no profile", nullptr, "echo prog\n", true, false, {"echo prog"}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.make_dir("bin");
    if (c.in_cwd != nullptr) write_file(dir.file("PROFILE.ZNL"), c.in_cwd);
    if (c.cwd_profile_is_dir) dir.make_dir("PROFILE.ZNL");
    if (c.in_program != nullptr) write_file(dir.file("bin/PROFILE.ZNL"), c.in_program);
    enter(dir);
    reset_globals();
    vp = std::make_unique<VirtualPlatform>();
    set_platform(vp.get());
    init_defaults();
    std::string program = c.relative_program ? "bin/zenlo" : dir.file("bin/zenlo");
    read_profile(program.c_str());
    EXPECT_EQ(vp->commands_run, c.commands);
  }
}

TEST_F(StartupTest, ProfileNamedInOtherCaseIsNotRead) {
  TempDir dir;
  write_file(dir.file("profile.znl"), "echo lower\n");
  enter(dir);
  init_defaults();
  read_profile("/nonexistent-zenlo-dir/zenlo");
  EXPECT_TRUE(vp->commands_run.empty());
}

// --- The main sequence ---------------------------------------------------

TEST_F(StartupTest, ProfileSettingsHoldButItsSortAndHistoryDoNot) {
  TempDir dir;
  for (const char* name : {"delta.c", "alpha.c", "echo.c", "bravo.c", "foxtrot.c", "charlie.c"}) {
    dir.make_file(name);
  }
  write_file(dir.file("PROFILE.ZNL"),
             "COLOR STATUS WHITE\nRESERVED1 from the profile\nSNAME\n* a comment\n");
  enter(dir);
  run_until_input_ends(Args({}));

  // The first list is in the order the system lists the directory.
  std::vector<std::string> scan_order;
  DIR* d = opendir(".");
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    if (std::strlen(e->d_name) > 2 &&
        std::strcmp(e->d_name + std::strlen(e->d_name) - 2, ".c") == 0) {
      scan_order.emplace_back(e->d_name);
    }
  }
  closedir(d);
  std::vector<std::string> listed;
  for (int i = 0; i < file_count; ++i) {
    std::string name = file_table[i].name;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0) listed.push_back(name);
  }
  EXPECT_EQ(listed, scan_order);
  EXPECT_EQ(sort_compare, nullptr);

  // Colours and reserved lines of the profile are in force on the first screen.
  EXPECT_EQ(vp->color_at(15, 25), WHITE);
  EXPECT_EQ(vp->row_text(23).substr(0, 17), "from the profile ");
  EXPECT_EQ(last_file_row, 22);

  // Its lines are neither in the history nor on the command line.
  for (const char* slot : retrieve_ring) EXPECT_STREQ(slot, "");
  EXPECT_EQ(retrieve_index, 0);
  EXPECT_EQ(command_row_text().substr(0, 5), "====>");
  EXPECT_EQ(command_row_text().substr(5), std::string(75, ' '));
  EXPECT_EQ(vp->cursor_x(), 7);
  EXPECT_EQ(vp->cursor_y(), 24);
}

TEST_F(StartupTest, QuitInTheProfileStillReadsOneKey) {
  TempDir dir;
  write_file(dir.file("PROFILE.ZNL"), "QUIT\n");
  enter(dir);
  vp->type_bytes("x");
  Args args({});
  EXPECT_EQ(run_zenlo(args.argc(), args.argv()), 0);
  EXPECT_EQ(command_line[0], 'x');
  EXPECT_EQ(vp->plain, std::string(BANNER_TEXT) + "\n");
}

TEST_F(StartupTest, QuitKeyLeavesTheBannerOnAClearedScreen) {
  TempDir dir;
  enter(dir);
  vp->type_bytes(key_bytes("F3"));
  Args args({});
  EXPECT_EQ(run_zenlo(args.argc(), args.argv()), 0);
  EXPECT_TRUE(vp->on_plain);
  EXPECT_EQ(vp->plain, std::string(BANNER_TEXT) + "\n");
  EXPECT_EQ(std::string(BANNER_TEXT).rfind("Zenlo V2.0", 0), 0u);
}

struct JoinCase {
  std::vector<std::string> words;
  std::string spec;
};

TEST(JoinProgramWords, JoinsWithoutSeparatorsAndCutsAt119) {
  const JoinCase cases[] = {
      {{}, ""},
      {{"C:\\DOS\\", "*.EXE"}, "C:\\DOS\\*.EXE"},
      {{"C:\\DOS\\*.EXE"}, "C:\\DOS\\*.EXE"},
      {{"My Dir/", "*.c"}, "My Dir/*.c"},
      {{std::string(60, 'a'), std::string(60, 'b'), "c"},
       std::string(60, 'a') + std::string(59, 'b')},
  };
  for (const JoinCase& c : cases) {
    Args args(c.words);
    char spec[SPEC_JOIN_LIMIT + 1];
    std::memset(spec, 'x', sizeof spec);
    join_program_words(args.argc(), args.argv(), spec);
    EXPECT_EQ(spec, c.spec);
  }
}

TEST_F(StartupTest, WordsOfTheCommandLineChooseDirectoryAndPattern) {
  struct Case {
    std::vector<std::string> words;
    std::string dir;  // below the temporary directory
    std::string pattern;
  };
  const Case cases[] = {
      {{"SUB\\", "*.EXE"}, "SUB/", "*.EXE"},
      {{"SUB\\*.EXE"}, "SUB/", "*.EXE"},
      {{}, "", "*"},
      {{"My Dir/"}, "My Dir/", "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "no words" : c.words[0]);
    TempDir dir;
    dir.make_dir("SUB");
    dir.make_dir("My Dir");
    enter(dir);
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
    reset_globals();
    vp = std::make_unique<VirtualPlatform>();
    set_platform(vp.get());
    run_until_input_ends(Args(c.words));
    EXPECT_EQ(std::string(current_dir), std::string(real) + "/" + c.dir);
    EXPECT_STREQ(file_pattern, c.pattern.c_str());
  }
}

// --- The break request -----------------------------------------------------

TEST_F(StartupTest, BreakRepaintsAndSendsTheCursorHomeKeepingTypedText) {
  TempDir dir;
  dir.make_file("one.txt", 10);
  dir.make_file("two.txt", 20);
  enter(dir);
  run_until_input_ends(Args({}));
  ASSERT_GE(file_count, 2);

  // Text typed on the command line and into a Cmd field, insert mode on,
  // and the screen scribbled over.
  std::memcpy(command_line, "dir", 3);
  std::memcpy(line_table[0], "type /", 6);
  insert_mode = 1;
  cursor_col = 3;
  cursor_row = 3;
  platform().set_text_color(RED);
  platform().move_cursor(1, 5);
  platform().write_text("scribble scribble");

  on_break();

  EXPECT_EQ(vp->row_text(3).substr(0, 6), "type /");
  EXPECT_EQ(vp->row_text(command_row).substr(0, 9), "====> dir");
  EXPECT_EQ(vp->row_text(5).find("scribble"), std::string::npos);
  EXPECT_EQ(vp->row_text(25).substr(0, 10), "Overstrike");
  EXPECT_EQ(insert_mode, 0);
  EXPECT_EQ(cursor_col, 7);
  EXPECT_EQ(cursor_row, command_row);
  EXPECT_EQ(vp->cursor_x(), 7);
  EXPECT_EQ(vp->cursor_y(), command_row);
}

TEST_F(StartupTest, CtrlCDuringTheKeyLoopRepaintsAndContinues) {
  TempDir dir;
  dir.make_file("one.txt", 10);
  enter(dir);
  vp->type_bytes("ab");
  vp->type_bytes("\x03");
  vp->type_bytes("c");
  run_until_input_ends(Args({}));
  // The cursor went home in overstrike mode, so "c" replaced the "a".
  EXPECT_EQ(vp->row_text(command_row).substr(0, 9), "====> cb ");
  EXPECT_EQ(vp->cursor_x(), 8);
}

TEST_F(StartupTest, DefaultsBeforeTheProfile) {
  // Left over from an earlier run, to be reset.
  int2e_on = global_on = translate_on = keyboard101_on = quit_requested = 1;
  slashoption_on = 0;
  reserved_count = 2;
  std::memcpy(reserved_text[0], "old", 4);
  std::memcpy(last_prefix, "old", 4);
  std::memcpy(retrieve_ring[3], "old", 4);
  retrieve_index = 3;
  insert_mode = 1;
  init_defaults();

  struct Value {
    const char* name;
    int actual;
    int expected;
  };
  const Value values[] = {
      {"screen_rows", screen_rows, 25},
      {"command_row", command_row, 24},
      {"last_file_row", last_file_row, 23},
      {"cursor_col", cursor_col, 7},
      {"cursor_row", cursor_row, 24},
      {"insert_mode", insert_mode, 0},
      {"int2e_on", int2e_on, 0},
      {"global_on", global_on, 0},
      {"translate_on", translate_on, 0},
      {"keyboard101_on", keyboard101_on, 0},
      {"quit_requested", quit_requested, 0},
      {"slashoption_on", slashoption_on, 1},
      {"reserved_count", reserved_count, 0},
      {"retrieve_index", retrieve_index, 0},
      {"color_arrow", color_arrow, MAGENTA},
      {"color_cmdline", color_cmdline, WHITE},
      {"color_cursormode", color_cursormode, LIGHTBLUE},
      {"color_filearea", color_filearea, YELLOW},
      {"color_header", color_header, WHITE},
      {"color_reserved", color_reserved, GREEN},
      {"color_status", color_status, RED},
      {"color_working", color_working, WHITE + BLINK},
  };
  for (const Value& v : values) EXPECT_EQ(v.actual, v.expected) << v.name;
  EXPECT_STREQ(reserved_text[0], "");
  EXPECT_STREQ(last_prefix, "");
  for (const char* slot : retrieve_ring) EXPECT_STREQ(slot, "");
}
