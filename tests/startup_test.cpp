/*
 * Checks how the program starts: which profile is chosen and run, which defaults are set, how the
 * words of the command line become a directory and a pattern, and what the first screen shows. The
 * fixture's helpers enter a temporary directory, point the user's directories into it and allow
 * its profile; a test then calls the profile functions directly or drives run_zenlo as a whole.
 * Results are read back from the virtual platform vp (host commands, plain output, painted rows)
 * and from the program's global variables. Those globals belong to the whole process, so loops
 * that run start-up code reset them and install a new platform for each case. Keys come from a
 * queue, and asking for one more than it holds throws NoMoreInput.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commands/key_functions.h"
#include "core/globals.h"
#include "key_loop.h"
#include "keyboard/key_names.h"
#include "platform/virtual_platform.h"
#include "profile_trust.h"
#include "screen/painting.h"
#include "screen/repaint.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

// A path that cannot be resolved comes back as it was given. Tests use the resolved form to build
// the path under which a profile is allowed, since a temporary directory may be reached through a
// symbolic link.
std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : path;
}

// argv for run_zenlo: a program path without a profile beside it, then words.
class Args {
 public:
  // The default program path lies in a directory that does not exist, so a profile beside the
  // program can be found only when a test names another one.
  explicit Args(std::vector<std::string> words,
                std::string program = "/nonexistent-zenlo-dir/zenlo")
      : words_(std::move(words)) {
    words_.insert(words_.begin(), std::move(program));
    // The pointers are taken after the insert above, because inserting moves the strings and would
    // leave earlier pointers dangling.
    for (std::string& word : words_) pointers_.push_back(word.data());
    // A C program may read argv up to its null pointer. argc() counts words_ and so leaves this
    // entry out.
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  // These point into the strings of words_, so they hold only while this object lives and words_
  // stays unchanged. A copied Args would still point into its source.
  std::vector<char*> pointers_;
};

}  // namespace

// Adds the start-up steps to ZenloTest. A test pins the user directories before it allows or reads
// a profile, and enters the directory before allow_here, which works on the current one.
class StartupTest : public ZenloTest {
 protected:
  void enter(const TempDir& dir) { enter_path(dir.path()); }
  // A failed ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
  // test goes on.
  void enter_path(const std::string& path) { ASSERT_EQ(chdir(path.c_str()), 0); }

  // The user's own directories inside dir, so that no profile or list of
  // the person running the tests is read.
  void pin_user_dirs(const TempDir& dir) {
    // The last argument makes setenv replace a value that is already there. setenv copies the
    // text, so the temporary strings may end with the statement.
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  }

  // Allows the current directory's profile, as --allow does.
  void allow_here() { ASSERT_EQ(allow_current_profile(false), 0); }

  // Runs the main sequence until it waits for a key that was not queued:
  // the screen is then the one the user sees.
  void run_until_input_ends(Args args) {
    // NoMoreInput is the expected way out. A normal return means that the program quit by itself
    // and counts as a failure; other exceptions pass through to the test framework.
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
  // A std::string and not a char pointer, because one case holds a NUL byte that would end a C
  // string early.
  std::string content;
  std::vector<std::string> commands;  // host commands expected, in order
  const char* error;                  // the error shown, or nullptr
};

TEST_F(StartupTest, ProfileLinesRunOnceEachAndOnlyWhole) {
  // 5 + 104 + 41 = 150 characters. The first 109 are "echo " and the a's, so a cut at the limit
  // would leave exactly the b's as a second piece; were that piece run, it would show in
  // commands_run.
  const std::string long_line = "echo " + std::string(104, 'a') + std::string(41, 'b');
  const std::string line_109 = long_line.substr(0, 109);
  const char* too_long = "Line 2 of the profile is longer than 109 characters.";
  const char* not_text = "The profile is not a text file, so none of it ran.";
  // Two cases need care when edited. The C1 case splits its literal because the 2 after \x9b would
  // otherwise be read as one more hex digit. The last case has 65528 newlines and the 9 bytes of
  // "echo one\n", together 65537, one byte over 64 KiB.
  const ProfileCase cases[] = {
      {"LF line ends", "echo one\necho two\n", {"echo one", "echo two"}, nullptr},
      {"CR LF line ends", "echo one\r\necho two\r\n", {"echo one", "echo two"}, nullptr},
      {"last line without newline", "echo one\necho two", {"echo one", "echo two"}, nullptr},
      {"empty file", "", {}, nullptr},
      {"109 characters and CR LF", line_109 + "\r\n", {line_109}, nullptr},
      {"comments and blank lines",
       "* a comment\n\n   \n  * indented\r\necho x\n",
       {"echo x"},
       nullptr},
      {"a line too long runs no piece",
       "echo one\n" + long_line + "\necho three\n",
       {"echo one", "echo three"},
       too_long},
      {"nor does a long comment", "echo one\n* " + long_line + "\n", {"echo one"}, too_long},
      {"a CR at the very end", "echo one\r", {"echo one"}, nullptr},
      {"a TAB", "echo\tone\n", {"echo\tone"}, nullptr},
      {"a byte that is not UTF-8", "echo caf\xe9\n", {"echo caf\xe9"}, nullptr},
      // A control character anywhere: none of the profile runs, the line is named.
      {"a CR inside a line hides what stands before it",
       "echo one\ntouch PWNED\r* a comment\n",
       {},
       "Line 2 of the profile holds a control character (^M), so none of it ran."},
      {"two CRs before the LF",
       "echo one\r\r\necho two\n",
       {},
       "Line 1 of the profile holds a control character (^M), so none of it ran."},
      {"an ESC",
       "echo one\r\n* comment\r\necho \x1b[2Jtwo\r\n",
       {},
       "Line 3 of the profile holds a control character (^[), so none of it ran."},
      {"a NUL byte",
       "echo one\necho t" + std::string(1, '\0') + "wo\n",
       {},
       "Line 2 of the profile holds a control character (^@), so none of it ran."},
      {"DEL",
       "echo one\x7f\n",
       {},
       "Line 1 of the profile holds a control character (^?), so none of it ran."},
      {"a C1 character",
       "echo one\n\necho \xc2\x9b"
       "2J\n",
       {},
       "Line 3 of the profile holds a control character (<U+009B>), so none of it ran."},
      {"more than 64 KiB", std::string(64 * 1024 - 8, '\n') + "echo one\n", {}, not_text},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.label);
    reset_globals();
    // vp owns the platform while set_platform gets only a bare pointer, so the new one is
    // installed straight after the old one is destroyed. A new object also starts with empty
    // commands_run and plain, which the checks below compare as a whole.
    vp = std::make_unique<VirtualPlatform>();
    set_platform(vp.get());
    init_defaults();
    // The text is handed over directly, so neither a file nor an allowance plays a part in these
    // cases.
    run_profile_text(c.content);
    EXPECT_EQ(vp->commands_run, c.commands);
    if (c.error == nullptr) {
      EXPECT_EQ(vp->plain.find("Error:"), std::string::npos) << vp->plain;
    } else {
      // The closing quote is part of the search, so a message with anything added at its end does
      // not pass.
      EXPECT_NE(vp->plain.find(std::string("Error: \"") + c.error + "\""), std::string::npos)
          << vp->plain;
      // One error, for the whole profile or the one line.
      EXPECT_EQ(vp->plain.find("Error:"), vp->plain.rfind("Error:"));
    }
  }
}

// One arrangement of the possible profile places. Contents differ by place ("echo cwd", "echo
// cfg", "echo prog", "echo share"), so the command that ran tells which file was chosen.
struct PlaceCase {
  const char* label;
  const char* in_cwd;      // profile content in the current directory, or nullptr
  int cwd_allowed;         // 0 not, 1 as it is, 2 with other content
  const char* in_config;   // the user's own profile, or nullptr
  const char* in_program;  // profile content beside the program, or nullptr
  const char* in_share;    // in ../share/zenlo beside the program, or nullptr
  bool cwd_profile_is_dir;
  bool relative_program;  // the program named as "bin/zenlo"
  std::vector<std::string> commands;
  // Compared with status_notice by address, not by text; nullptr means that no notice is expected.
  const char* notice;
};

TEST_F(StartupTest, ProfileIsTheAllowedOneHereElseTheUsersElseTheProgramsOwn) {
  const char* no = nullptr;
  const char* refused = PROFILE_NOT_ALLOWED_NOTICE;
  const char* changed = PROFILE_CHANGED_NOTICE;
  // clang-format off
  const PlaceCase cases[] = {
      {"here, not allowed", "echo cwd\n", 0, no, no, no, false, false, {}, refused},
      {"here, allowed", "echo cwd\n", 1, "echo cfg\n", "echo prog\n", no, false, false,
       {"echo cwd"}, no},
      {"here, changed since", "echo cwd\n", 2, no, no, no, false, false, {}, changed},
      {"here refused, the user's runs", "echo cwd\n", 0, "echo cfg\n", "echo prog\n", no, false,
       false, {"echo cfg"}, refused},
      {"the user's before the program's", no, 0, "echo cfg\n", "echo prog\n", no, false, false,
       {"echo cfg"}, no},
      {"program directory only", no, 0, no, "echo prog\n", "echo share\n", false, false,
       {"echo prog"}, no},
      {"share beside the program", no, 0, no, no, "echo share\n", false, false, {"echo share"}, no},
      {"neither", no, 0, no, no, no, false, false, {}, no},
      {"program named by a relative path", no, 0, no, "echo prog\n", no, false, true,
       {"echo prog"}, no},
      {"a directory is no profile", no, 0, no, "echo prog\n", no, true, false, {"echo prog"}, no},
  };
  // clang-format on
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new directory for each case, so that an allowance recorded by one case is not found by the
    // next.
    TempDir dir;
    pin_user_dirs(dir);
    dir.make_dir("bin");
    dir.make_dir("share");
    dir.make_dir("share/zenlo");
    dir.make_dir("config");
    dir.make_dir("config/zenlo");
    dir.make_dir("here");
    if (c.in_cwd != nullptr) write_file(dir.file("here/PROFILE.ZNL"), c.in_cwd);
    if (c.cwd_profile_is_dir) dir.make_dir("here/PROFILE.ZNL");
    if (c.in_config != nullptr) write_file(dir.file("config/zenlo/PROFILE.ZNL"), c.in_config);
    if (c.in_program != nullptr) write_file(dir.file("bin/PROFILE.ZNL"), c.in_program);
    if (c.in_share != nullptr) write_file(dir.file("share/zenlo/PROFILE.ZNL"), c.in_share);
    // The allowance is tied to the resolved path of the profile together with its content, so both
    // have to match what read_profile finds later.
    std::string here = real_path(dir.file("here")) + "/PROFILE.ZNL";
    std::string error;
    if (c.cwd_allowed != 0) {
      // For the value 2 the recorded content is "echo before\n" while the file holds "echo cwd\n".
      // The path is known but the content differs, which must give the changed notice and not the
      // plain refusal.
      const char* allowed = c.cwd_allowed == 1 ? c.in_cwd : "echo before\n";
      ASSERT_TRUE(allow_profile(here, allowed, &error)) << error;
    }
    // The relative name "bin/zenlo" leads to the program's directory only from the top of the
    // temporary directory. The other cases stand in "here", where the current directory's profile
    // is.
    ASSERT_EQ(chdir(dir.file(c.relative_program ? "." : "here").c_str()), 0);
    reset_globals();
    vp = std::make_unique<VirtualPlatform>();
    set_platform(vp.get());
    init_defaults();
    std::string program = c.relative_program ? "bin/zenlo" : dir.file("bin/zenlo");
    // Only the path of the program matters here: no file named zenlo is ever created in bin.
    read_profile(program.c_str());
    EXPECT_EQ(vp->commands_run, c.commands);
    EXPECT_EQ(status_notice, c.notice);
  }
}

// The same file is both the current directory's profile and the user's own. It was never allowed,
// yet it must run as the user's own and raise no notice.
TEST_F(StartupTest, StandingInTheUsersConfigDirectoryItsProfileRunsWithoutNotice) {
  TempDir dir;
  pin_user_dirs(dir);
  dir.make_dir("config");
  dir.make_dir("config/zenlo");
  write_file(dir.file("config/zenlo/PROFILE.ZNL"), "echo cfg\n");
  enter_path(dir.file("config/zenlo"));
  init_defaults();
  read_profile("/nonexistent-zenlo-dir/zenlo");
  // Exactly one command also shows that the file is not run a second time for its other role.
  EXPECT_EQ(vp->commands_run, std::vector<std::string>{"echo cfg"});
  EXPECT_EQ(status_notice, nullptr);
}

TEST_F(StartupTest, AllowRefusesAProfileThatWouldNotRun) {
  // A CR hid "touch PWNED" from cat, --allow recorded it, and it ran at start.
  TempDir dir;
  pin_user_dirs(dir);
  const std::string profile = "touch PWNED\r* just a comment\n";
  write_file(dir.file("PROFILE.ZNL"), profile);
  enter(dir);
  // The result 1 stands for a refusal, where allow_here expects 0 for success. The next check
  // makes sure that the refusal also left no record behind.
  EXPECT_EQ(allow_current_profile(false), 1);
  const std::string here = real_path(dir.path()) + "/PROFILE.ZNL";
  EXPECT_EQ(profile_allowance(here, profile), Allowance::NOT_ALLOWED);

  // Allowed all the same, it still runs nothing.
  std::string error;
  // allow_profile records this text although allow_current_profile turned it down. That gives
  // read_profile an allowed profile with a control character in it, and it has to refuse the
  // content by itself.
  ASSERT_TRUE(allow_profile(here, profile, &error)) << error;
  init_defaults();
  read_profile("/nonexistent-zenlo-dir/zenlo");
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_NE(vp->plain.find("Line 1 of the profile holds a control character (^M)"),
            std::string::npos)
      << vp->plain;
}

TEST_F(StartupTest, AListOthersMayWriteToAllowsNothingAndTheStatusLineSaysSo) {
  TempDir dir;
  pin_user_dirs(dir);
  dir.make_dir("config");
  dir.make_dir("config/zenlo");
  write_file(dir.file("config/zenlo/PROFILE.ZNL"), "echo cfg\n");
  write_file(dir.file("PROFILE.ZNL"), "echo cwd\n");
  enter(dir);
  allow_here();
  // This has to follow allow_here, which creates the zenlo directory below data. The record in it
  // matches the profile exactly, so the open permissions alone are the reason for passing over
  // "echo cwd".
  ASSERT_EQ(chmod((dir.file("data") + "/zenlo").c_str(), 0777), 0);
  init_defaults();
  read_profile("/nonexistent-zenlo-dir/zenlo");
  EXPECT_EQ(vp->commands_run, std::vector<std::string>{"echo cfg"});
  EXPECT_EQ(status_notice, PROFILE_LIST_IGNORED_NOTICE);
  EXPECT_EQ(allow_current_profile(false), 1);
  // The notice fits the status line beside the mode.
  EXPECT_LE(std::strlen(PROFILE_LIST_IGNORED_NOTICE), 66u);
}

TEST_F(StartupTest, SkippedProfileIsNamedOnTheStatusLineUntilTheFirstKey) {
  TempDir dir;
  pin_user_dirs(dir);
  write_file(dir.file("PROFILE.ZNL"), "echo cwd\n");
  enter(dir);
  // No profile is allowed here, so the main sequence reaches its first wait for a key with the
  // notice still set.
  run_until_input_ends(Args({}));
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(vp->row_text(25),
            padded(std::string("Overstrike    ") + PROFILE_NOT_ALLOWED_NOTICE, 80));

  // key_loop goes on from the state that run_zenlo left behind. It handles the x, then asks for
  // another key and throws, so the row below is the one painted after the first key.
  vp->type_bytes("x");
  try {
    key_loop();
  } catch (const NoMoreInput&) {
  }
  EXPECT_EQ(vp->row_text(25).substr(0, 24), "Overstrike    Line = 1  ");
  EXPECT_EQ(vp->row_text(25).find("Skipped"), std::string::npos) << vp->row_text(25);
}

TEST_F(StartupTest, DefaultProfileNamesTheMainKeysAndBindsViewAndEnter) {
  // Reads the profile in the source tree, in binary mode so that the bytes reach run_profile_text
  // unaltered.
  std::ifstream in(std::string(ZENLO_SOURCE_DIR) + "/data/PROFILE.ZNL", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty string. Stopping here names that cause, where the
  // later checks would fail one after the other.
  ASSERT_FALSE(content.empty());
  init_defaults();
  run_profile_text(content);
  // Empty plain output means that no line of the profile was reported as an error.
  EXPECT_EQ(vp->plain, "");
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(reserved_count, 1);
  for (const char* key : {"F3 quit", "F2 refresh", "F4", "F5", "F6", "F9 view", "F10 enter"}) {
    EXPECT_NE(std::strstr(reserved_text[0], key), nullptr) << key;
  }
  EXPECT_STREQ(key_bindings[key_code_of("F9")].argument, "less /");
  EXPECT_STREQ(key_bindings[key_code_of("F10")].argument, "less /");
  // F9 and F10 carry the same argument, so only their functions tell the two keys apart.
  EXPECT_NE(key_bindings[key_code_of("F9")].function, key_bindings[key_code_of("F10")].function);
  // F12 lists the batch, and ENTER asks before it runs one.
  EXPECT_STREQ(key_function_name(key_bindings[key_code_of("F12")].function), "CHECK");
  EXPECT_EQ(confirm_on, 1);
}

TEST_F(StartupTest, ProfileNamedInOtherCaseIsNotRead) {
  TempDir dir;
  pin_user_dirs(dir);
  // Needs a file system that tells upper from lower case. The null notice below shows that the
  // file is not even taken for a skipped profile.
  write_file(dir.file("profile.znl"), "echo lower\n");
  enter(dir);
  init_defaults();
  read_profile("/nonexistent-zenlo-dir/zenlo");
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_EQ(status_notice, nullptr);
}

// --- The main sequence ---------------------------------------------------

TEST_F(StartupTest, ProfileSettingsHoldButItsSortAndHistoryDoNot) {
  TempDir dir;
  // The names are created out of alphabetical order, so that a list sorted by SNAME is likely to
  // differ from the directory's own order.
  for (const char* name : {"delta.c", "alpha.c", "echo.c", "bravo.c", "foxtrot.c", "charlie.c"}) {
    dir.make_file(name);
  }
  write_file(dir.file("PROFILE.ZNL"),
             "COLOR STATUS WHITE\nRESERVED1 from the profile\nSNAME\n* a comment\n");
  pin_user_dirs(dir);
  enter(dir);
  allow_here();
  run_until_input_ends(Args({}));

  // The first list is in the order the system lists the directory.
  std::vector<std::string> scan_order;
  // Reading the unchanged directory again gives the order in which the program met the names. Both
  // lists are cut down to the .c files, because the directory also holds the profile and its "."
  // and ".." entries.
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
  // A null comparison function means that no sort is in force, so SNAME left nothing that a later
  // refresh could apply.
  EXPECT_EQ(sort_compare, nullptr);

  // Colours and reserved lines of the profile are in force on the first screen.
  EXPECT_EQ(vp->color_at(15, 25), WHITE);
  EXPECT_EQ(vp->row_text(23).substr(0, 17), "from the profile ");
  // The default is 23. The one reserved line takes row 23, so the files end one row higher.
  EXPECT_EQ(last_file_row, 22);

  // Its lines are neither in the history nor on the command line.
  for (const char* slot : retrieve_ring) EXPECT_STREQ(slot, "");
  EXPECT_EQ(retrieve_index, 0);
  EXPECT_EQ(command_row_text().substr(0, 5), "====>");
  // The arrow takes 5 columns and the remaining 75 of the 80 must be blank. Typing starts in
  // column 7, after the arrow and one space.
  EXPECT_EQ(command_row_text().substr(5), std::string(75, ' '));
  EXPECT_EQ(vp->cursor_x(), 7);
  EXPECT_EQ(vp->cursor_y(), 24);
}

TEST_F(StartupTest, QuitInTheProfileStillReadsOneKey) {
  TempDir dir;
  write_file(dir.file("PROFILE.ZNL"), "QUIT\n");
  pin_user_dirs(dir);
  enter(dir);
  allow_here();
  // Without this byte the run would end in NoMoreInput. Finding x in command_line afterwards
  // proves that the key was read and handled before the program left.
  vp->type_bytes("x");
  Args args({});
  EXPECT_EQ(run_zenlo(args.argc(), args.argv()), 0);
  EXPECT_EQ(command_line[0], 'x');
  EXPECT_EQ(vp->plain, std::string(BANNER_TEXT) + "\n");
}

TEST_F(StartupTest, QuitKeyLeavesTheBannerOnAClearedScreen) {
  TempDir dir;
  enter(dir);
  // Only F3 is queued. Were it not to quit, the next request for a key would throw and fail the
  // test.
  vp->type_bytes(key_bytes("F3"));
  Args args({});
  EXPECT_EQ(run_zenlo(args.argc(), args.argv()), 0);
  EXPECT_TRUE(vp->on_plain);
  EXPECT_EQ(vp->plain, std::string(BANNER_TEXT) + "\n");
  // rfind with position 0 can match only at the start, so this asks whether the banner begins with
  // the text.
  EXPECT_EQ(std::string(BANNER_TEXT).rfind("Zenlo V2.0", 0), 0u);
}

struct JoinCase {
  std::vector<std::string> words;
  std::string spec;
};

// Args puts the program path first, and no expected text contains it: the join starts at the
// second element of argv. The last case has 60 + 60 + 1 = 121 characters and must come through
// uncut.
TEST(JoinProgramWords, JoinsWithoutSeparatorsWhole) {
  const JoinCase cases[] = {
      {{}, ""},
      {{"C:\\DOS\\", "*.EXE"}, "C:\\DOS\\*.EXE"},
      {{"C:\\DOS\\*.EXE"}, "C:\\DOS\\*.EXE"},
      {{"My Dir/", "*.c"}, "My Dir/*.c"},
      {{std::string(60, 'a'), std::string(60, 'b'), "c"},
       std::string(60, 'a') + std::string(60, 'b') + "c"},
  };
  for (const JoinCase& c : cases) {
    Args args(c.words);
    EXPECT_EQ(join_program_words(args.argc(), args.argv()), c.spec);
  }
}

TEST_F(StartupTest, WordsOfTheCommandLineChooseDirectoryAndPattern) {
  struct Case {
    std::vector<std::string> words;
    std::string dir;  // below the temporary directory
    std::string pattern;
  };
  // Far longer than the old limit of 119 characters, as Linux paths can be.
  const std::string deep = "SUB/" + std::string(200, 'x') + "/" + std::string(200, 'y');
  const Case cases[] = {
      {{deep + "/", "*.c"}, deep + "/", "*.C"},
      {{deep}, deep + "/", "*"},
      {{"SUB\\", "*.EXE"}, "SUB/", "*.EXE"},
      {{"SUB\\*.EXE"}, "SUB/", "*.EXE"},
      {{}, "", "*"},
      {{"My Dir/"}, "My Dir/", "*"},
      // A directory named as it stands is entered, the pattern "*".
      {{"SUB"}, "SUB/", "*"},
      {{"My Dir"}, "My Dir/", "*"},
      {{"SUB/", "DEEP"}, "SUB/DEEP/", "*"},
      {{"SUB/DEEP/.."}, "SUB/", "*"},
      {{"SUB/", "README"}, "SUB/", "README"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "no words" : c.words[0]);
    TempDir dir;
    dir.make_dir("SUB");
    dir.make_dir("SUB/DEEP");
    // The first 204 characters are "SUB/" and the x's. This parent must exist before the directory
    // of y's can be made in it.
    dir.make_dir(deep.substr(0, 204));
    dir.make_dir(deep);
    dir.make_dir("My Dir");
    enter(dir);
    // current_dir is expected in resolved form and with a slash at its end, even when no words are
    // given, so the expected text is built from the real path.
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
    reset_globals();
    vp = std::make_unique<VirtualPlatform>();
    set_platform(vp.get());
    // run_zenlo goes through the whole sequence, so init_defaults is not called by hand as in the
    // tests of single steps.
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
  // This text goes straight to the platform in row 5, past the program's own data. Only painting
  // that row again can remove it.
  platform().set_text_color(RED);
  platform().move_cursor(1, 5);
  platform().write_text("scribble scribble");

  on_break();

  // line_table[0] is shown in row 3. Typed text must survive in its field, while insert mode and
  // the cursor position set above are given up.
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

// Ctrl-C typed in the key loop: a case of tests/data/screen_cases.txt.

TEST_F(StartupTest, DefaultsBeforeTheProfile) {
  // Left over from an earlier run, to be reset.
  int2e_on = global_on = translate_on = keyboard101_on = quit_requested = 1;
  slashoption_on = 0;
  reserved_count = 2;
  // Four bytes copy "old" together with its terminating NUL.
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
  // The table copies the variables when it is built, so it must stand after init_defaults; earlier
  // it would hold the old values.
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
