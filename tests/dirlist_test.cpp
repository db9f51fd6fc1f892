/*
 * Checks how a directory becomes a list on the screen: a typed specification sets the working
 * directory and the pattern, a scan fills file_table, sorting orders it, refresh_entry reads
 * single entries again, and the formatter lays each out as a line of 79 characters. These steps
 * share globals such as current_dir, file_pattern, file_count and total_size as well as the
 * process's working directory, so a test sets the directory and pattern before it scans and looks
 * up indexes only afterwards. Real files in a temporary directory supply the data, while vfs makes
 * chosen reads fail. A few tests run the whole program on typed keys instead.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "dirlist/line_columns.h"
#include "dirlist/sorting.h"
#include "support/zenlo_fixture.h"

namespace {

// Columns from..to (1-based, inclusive) of a display line.
std::string columns(const char* line, int from, int to) {
  // Turns the 1-based range into an offset and a length: columns 11 to 19 become substr(10, 9). A
  // line that ends before the column ahead of from makes substr throw.
  return std::string(line).substr(static_cast<size_t>(from - 1),
                                  static_cast<size_t>(to - from + 1));
}

long long utc_time(int year, int month, int day, int hour, int minute, int second) {
  // struct tm counts years from 1900 and months from 0. timegm reads the fields as UTC, so the
  // result does not depend on the time zone set.
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<long long>(timegm(&t));
}

uint16_t dos_date(int year, int month, int day) {
  // Packs the year since 1980 above 4 bits of month and 5 of day: 21 December 1991 is 11 * 512 +
  // 12 * 32 + 21 = 6037. The 7 bits left for the year end at 2107.
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
uint16_t dos_time(int hour, int minute, int second) {
  // Seconds are stored halved in 5 bits, so odd ones are lost: 9:05:31 and 9:05:30 both give 9 *
  // 2048 + 5 * 32 + 15 = 18607.
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

std::string current_path() {
  char buffer[PATH_MAX];
  // A failed getcwd gives an empty string, which equals no expected path and so fails the
  // comparison.
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Dates are shown in local time, which the fixture pins to UTC.
class DirlistTest : public ZenloTest {
 protected:
  // set_file_spec on a writable copy, as the callers hand it over.
  void apply_spec(const std::string& spec) {
    std::vector<char> buffer(spec.begin(), spec.end());
    buffer.push_back('\0');
    set_file_spec(buffer.data());
  }

  // Makes path the working directory and then applies "*.*", which brings current_dir into step
  // with it and resets the pattern. An ASSERT in a helper leaves only the helper, so the calling
  // test goes on after a failure here.
  void enter(const std::string& path) {
    ASSERT_EQ(chdir(path.c_str()), 0) << path;
    apply_spec("*.*");
  }

  // Copies the list into a map, which orders the names by their bytes: ".." comes first and upper
  // case before lower. The expected name lists in the tests rely on this order, whatever order the
  // scan found.
  std::map<std::string, FileEntry> listed() const {
    std::map<std::string, FileEntry> by_name;
    for (int i = 0; i < file_count; ++i) by_name[file_table[i].name] = file_table[i];
    return by_name;
  }

  TempDir dir;
};

// --- The file specification ---

TEST_F(DirlistTest, SpecSplitsIntoDirectoryAndPattern) {
  dir.make_dir("SUB");
  dir.make_dir("Mixed");
  dir.make_file("plain.txt");
  const std::string home = dir.path();
  const std::string parent = home.substr(0, home.rfind('/'));
  const std::string long_x(4000, 'x');
  std::string deep;
  for (int i = 0; i < 2100; ++i) deep += "a/";

  // What follows the last separator becomes the pattern, in upper case and cut to 119 characters;
  // what precedes it is the directory, whose case counts. Slash and backslash both separate, and a
  // drive letter is dropped, so C:\SUB means the root with the pattern SUB. A directory that
  // cannot be entered rings the bell, yet a pattern typed after it is still taken, as NOSUCH\*.C
  // shows.
  struct Case {
    std::string spec;
    std::string directory;  // where it ends up; "" = unchanged
    std::string pattern;    // "" = the earlier pattern kept
    int bells;
  } cases[] = {
      {"", "", "*", 0},
      {"*.exe", "", "*.EXE", 0},
      {"SUB\\*.exe", home + "/SUB", "*.EXE", 0},
      {"SUB\\", home + "/SUB", "", 0},
      {"SUB/", home + "/SUB", "", 0},
      {"Mixed/r*", home + "/Mixed", "R*", 0},
      {"C:\\*.C", "/", "*.C", 0},
      {"C:\\SUB", "/", "SUB", 0},
      {"A:*.c", "", "*.C", 0},
      {"A:\\*.C", "/", "*.C", 0},
      {"A:", "", "", 0},
      {"\\*.C", "/", "*.C", 0},
      {"/", "/", "", 0},
      {"/*.h", "/", "*.H", 0},
      {"..\\*.C", parent, "*.C", 0},
      {"../", parent, "", 0},
      {home + "/SUB/", home + "/SUB", "", 0},
      {"C:" + home + "\\SUB\\*.*", home + "/SUB", "*.*", 0},
      {"NOSUCH\\*.C", "", "*.C", 1},
      {"sub\\", "", "", 1},  // names keep their case
      {"plain.txt/", "", "", 1},
      {":", "", ":", 0},
      {"::", "", "", 1},
      {"\\\\\\\\", "/", "", 0},
      {std::string(300, '/'), "/", "", 0},
      {std::string(5000, '/'), "", "", 1},  // longer than any path
      {long_x, "", std::string(119, 'X'), 0},
      {"SUB/" + long_x, home + "/SUB", std::string(119, 'X'), 0},
      {deep, "", "", 1},
      {std::string(300, ':'), "", "", 1},
  };
  for (const Case& c : cases) {
    // The working directory belongs to the process, so a case would otherwise start where the one
    // before it ended.
    ASSERT_EQ(chdir(home.c_str()), 0);
    // A known earlier pattern makes "kept" distinguishable from "set": cases with an empty
    // expectation must still find OLD* here.
    strcpy(file_pattern, "OLD*");
    vp->bells = 0;
    apply_spec(c.spec);
    const std::string where = c.directory.empty() ? home : c.directory;
    // Some specifications run to thousands of characters; 40 are enough to tell the case in a
    // failure message.
    const std::string spec_shown = c.spec.substr(0, 40);
    EXPECT_EQ(current_path(), where) << spec_shown;
    // current_dir ends in a slash. The root is the exception to adding one, as it would otherwise
    // become two slashes.
    EXPECT_EQ(std::string(current_dir), where == "/" ? "/" : where + "/") << spec_shown;
    EXPECT_STREQ(file_pattern, c.pattern.empty() ? "OLD*" : c.pattern.c_str()) << spec_shown;
    EXPECT_EQ(vp->bells, c.bells) << spec_shown;
    // The bell and a nonzero scan_status go together: a failed change must leave both, a good one
    // neither.
    EXPECT_EQ(scan_status == 0, c.bells == 0) << spec_shown;
  }
}

TEST_F(DirlistTest, EnterDirectoryTakesThePathAsItIs) {
  dir.make_dir("a");
  dir.make_dir("a/b");
  // Backslash and colon are ordinary characters in a file name here. A typed specification would
  // take them as a separator and a drive mark, so such directories can only be reached by a path
  // that is not interpreted.
  dir.make_dir("back\\slash");
  dir.make_dir("c:d");
  const std::string home = dir.path();
  struct Case {
    std::string path;
    std::string directory;  // "" = unchanged
    int bells;
  } cases[] = {
      {home + "/back\\slash/", home + "/back\\slash", 0},
      {home + "/c:d/", home + "/c:d", 0},
      {home + "/a/b/", home + "/a/b", 0},
      {"a\\b", "", 1},  // a typed file specification would find a/b
      {home + "/missing/", "", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chdir(home.c_str()), 0);
    strcpy(file_pattern, "OLD*");
    vp->bells = 0;
    enter_directory(c.path.c_str());
    const std::string where = c.directory.empty() ? home : c.directory;
    EXPECT_EQ(current_path(), where) << c.path;
    EXPECT_EQ(std::string(current_dir), where + "/") << c.path;
    EXPECT_STREQ(file_pattern, "OLD*") << c.path;
    EXPECT_EQ(vp->bells, c.bells) << c.path;
    EXPECT_EQ(scan_status == 0, c.bells == 0) << c.path;
  }
}

TEST_F(DirlistTest, AFailedChangeListsTheOldDirectory) {
  dir.make_file("KEEP.TXT");
  enter(dir.path());
  // The directory is missing but the pattern is still taken, so the scan below applies *.TXT to
  // the old directory and must find KEEP.TXT there.
  apply_spec("missing/*.TXT");
  scan_directory();
  EXPECT_EQ(vp->bells, 1);
  EXPECT_EQ(std::string(current_dir), dir.path() + "/");
  EXPECT_GE(index_of("KEEP.TXT"), 0);
}

// --- The scan ---

void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }

// Binds a socket so that its name appears in the directory. The descriptor goes back through a
// pointer because ASSERT needs a function that returns void; the caller has to close it.
void make_socket(const std::string& path, int* fd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a small fixed array, and the strict comparison leaves room for the terminating
  // zero that strcpy writes.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  strcpy(address.sun_path, path.c_str());
  *fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(*fd, 0);
  ASSERT_EQ(bind(*fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

TEST_F(DirlistTest, ScanListsFilesAndDirectoriesButNoDotFilesOrSpecialFiles) {
  const long long readme_time = utc_time(1991, 12, 21, 9, 5, 30);
  dir.make_file("README.TXT", 1234, readme_time);
  dir.make_file("Makefile", 10);
  dir.make_file(".hidden", 5);
  dir.make_dir(".git");
  dir.make_dir("SUBDIR", readme_time);
  dir.make_file("ro.txt", 3);
  chmod(dir.file("ro.txt").c_str(), 0444);
  dir.make_file("old.c", 1, 0);
  dir.make_file("future.c", 1, utc_time(2200, 1, 1, 0, 0, 0));
  // 5 GiB does not fit in 32 bits, so a size or total cut to that width would show up below.
  dir.make_file("sparse.bin", 5LL << 30);
  make_fifo(dir.file("pipe"));
  int socket_fd = -1;
  make_socket(dir.file("sock"), &socket_fd);
  ASSERT_EQ(symlink("SUBDIR", dir.file("linkdir").c_str()), 0);
  ASSERT_EQ(symlink("README.TXT", dir.file("linkfile").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
  // A link to itself can never be followed to a file, but it has to stay listed all the same.
  ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);

  enter(dir.path());
  scan_directory();
  close(socket_fd);

  auto found = listed();
  std::vector<std::string> names;
  for (const auto& [name, entry] : found) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "Makefile", "README.TXT", "SUBDIR", "dangling",
                                             "future.c", "linkdir", "linkfile", "loop", "old.c",
                                             "ro.txt", "sparse.bin"}));
  EXPECT_EQ(status_file_count, file_count);

  // A link that leads somewhere takes its target's kind and size, so linkfile shows 1234. One that
  // leads nowhere counts as a file of the link's own length, which is 7 for "nowhere". Directories
  // count as 0 bytes.
  struct Expect {
    const char* name;
    uint8_t attribute;
    uint64_t size;
  } expects[] = {
      {"..", ATTR_DIRECTORY, 0},
      {"README.TXT", ATTR_ARCHIVE, 1234},
      {"Makefile", ATTR_ARCHIVE, 10},
      {"SUBDIR", ATTR_DIRECTORY, 0},
      {"ro.txt", ATTR_READONLY, 3},
      {"linkdir", ATTR_DIRECTORY, 0},
      {"linkfile", ATTR_ARCHIVE, 1234},
      {"dangling", ATTR_ARCHIVE, 7},
      {"loop", ATTR_ARCHIVE, 4},  // the link's own length
      {"sparse.bin", ATTR_ARCHIVE, 5ULL << 30},
  };
  for (const Expect& e : expects) {
    ASSERT_TRUE(found.count(e.name)) << e.name;
    EXPECT_EQ(found[e.name].attribute, e.attribute) << e.name;
    EXPECT_EQ(found[e.name].size, e.size) << e.name;
  }
  // Adds the sizes up independently. The check against 4 GiB matters because a 32-bit total would
  // have wrapped.
  uint64_t sum = 0;
  for (const auto& [name, entry] : found) sum += entry.size;
  EXPECT_EQ(total_size, sum);
  EXPECT_GT(total_size, 4ULL << 30);

  EXPECT_EQ(found["README.TXT"].date, dos_date(1991, 12, 21));
  EXPECT_EQ(found["README.TXT"].time, dos_time(9, 5, 30));
  EXPECT_EQ(found["SUBDIR"].date, dos_date(1991, 12, 21));
  // Times outside the DOS range are moved to its nearest end: 1970 becomes the first day of 1980,
  // and 2200 the last even second of 2107.
  EXPECT_EQ(found["old.c"].date, dos_date(1980, 1, 1));
  EXPECT_EQ(found["old.c"].time, 0);
  EXPECT_EQ(found["future.c"].date, dos_date(2107, 12, 31));
  EXPECT_EQ(found["future.c"].time, dos_time(23, 59, 58));
}

TEST_F(DirlistTest, PatternSelectsFilesByTheirUpperCasedListedForm) {
  dir.make_dir("docs");
  dir.make_file("README.TXT");
  dir.make_file("notes.txt");
  dir.make_file("Makefile");
  dir.make_file("prog.exe");
  dir.make_file("old.bak");
  dir.make_file("DOS");
  // "*." selects names without an extension, + adds another pattern and ! takes matches away:
  // "*.*!dos" is everything but DOS. Matching ignores case while the list keeps each name as it
  // is.
  struct Case {
    const char* pattern;
    std::vector<std::string> files;  // directories are always listed too
  } cases[] = {
      {"*.txt", {"README.TXT", "notes.txt"}},
      {"*.", {"DOS", "Makefile"}},
      {"*.*", {"DOS", "Makefile", "README.TXT", "notes.txt", "old.bak", "prog.exe"}},
      {"!*.BAK", {"DOS", "Makefile", "README.TXT", "notes.txt", "prog.exe"}},
      {"*.EXE+M*", {"Makefile", "prog.exe"}},
      // A pattern without a dot also matches a name without an extension.
      {"makefile", {"Makefile"}},
      {"makefile.", {"Makefile"}},
      {"Make*", {"Makefile"}},
      {"D?S", {"DOS"}},
      {"*.*!dos", {"Makefile", "README.TXT", "notes.txt", "old.bak", "prog.exe"}},
      {"readme", {}},  // README.TXT has an extension
      {"NOMATCH", {}},
  };
  for (const Case& c : cases) {
    // Goes back to "*.*" first, so a case depends only on its own pattern.
    enter(dir.path());
    apply_spec(c.pattern);
    scan_directory();
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    for (const auto& [name, entry] : listed())
      (entry.attribute & ATTR_DIRECTORY ? dirs : files).push_back(name);
    EXPECT_EQ(files, c.files) << c.pattern;
    EXPECT_EQ(dirs, (std::vector<std::string>{"..", "docs"})) << c.pattern;
  }
}

TEST_F(DirlistTest, TheRootHasNoParentEntry) {
  apply_spec("/");
  scan_directory();
  EXPECT_STREQ(current_dir, "/");
  EXPECT_EQ(index_of(".."), -1);
  EXPECT_EQ(index_of("."), -1);
}

TEST_F(DirlistTest, EveryEntryIsListed) {
  for (int i = 0; i < 600; ++i) dir.make_file("F" + std::to_string(i) + ".DAT", 1);
  enter(dir.path());
  scan_directory();
  // 600 files and the way up. Each file holds one byte and ".." counts none, so the total is 600
  // and not 601.
  EXPECT_EQ(file_count, 601);  // and ".."
  EXPECT_EQ(status_file_count, 601);
  EXPECT_EQ(total_size, 600u);
  for (int i = 0; i < 600; ++i) EXPECT_GE(index_of("F" + std::to_string(i) + ".DAT"), 0) << i;
}

// A directory that may be entered but not read: the bell, and ".." alone,
// so that the user can go back. Root reads every directory, so the scan
// runs in a child that has given up root.
TEST_F(DirlistTest, AnUnreadableDirectoryStillListsItsParent) {
  dir.make_dir("locked");
  dir.make_file("locked/secret.txt");
  // Execute permission alone allows entering the directory but not reading its names.
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0111), 0);
  // The child runs as another user, who must be able to pass through the temporary directory to
  // reach the locked one.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // The exit code tells which step failed: 10 for giving up root, 11 for the bell, 12 for the list
  // and 13 for the attribute or the status count. The change of user and of working directory ends
  // with the child.
  EXPECT_EXIT(
      {
        if (getuid() == 0 && setuid(65534) != 0) _exit(10);
        enter(dir.file("locked"));
        vp->bells = 0;
        scan_directory();
        if (vp->bells != 1) _exit(11);
        if (file_count != 1 || strcmp(file_table[0].name, "..") != 0) _exit(12);
        if (!(file_table[0].attribute & ATTR_DIRECTORY) || status_file_count != 1) _exit(13);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Read permission is needed again before the directory's contents can be listed and removed.
  chmod(dir.file("locked").c_str(), 0755);
}

TEST_F(DirlistTest, NamesAreKeptExactly) {
  // Covers blanks, quotes, a newline, an escape sequence, a two-byte UTF-8 letter and 255
  // characters, the usual limit for one name.
  const std::string names[] = {"with blank.txt", "it's \"quoted\"", "new\nline",
                               "esc\x1b[7m",     "caf\xc3\xa9.txt", std::string(255, 'L')};
  for (const std::string& name : names) dir.make_file(name, 1);
  enter(dir.path());
  scan_directory();
  for (const std::string& name : names) {
    const int index = index_of(name);
    ASSERT_GE(index, 0) << name;
    char line[LINE_SIZE];
    format_entry_line(line, index);
    EXPECT_EQ(strlen(line), 79u);
    // The line carries the name's own bytes; the screen makes them safe.
    const std::string part = name.substr(0, name.find('.'));
    // The name column has 9 cells from column 11, counted in bytes. "with blank.txt" has 10 bytes
    // before its dot, so columns 11 to 19 must hold "with blan".
    EXPECT_EQ(columns(line, 11, 10 + static_cast<int>(std::min<size_t>(part.size(), 9))),
              part.substr(0, 9));
  }
}

// Names as long as a name can be, more of them than one block of the name
// store holds: each stays whole through a sort, and through a rescan after
// half of them were replaced.
TEST_F(DirlistTest, LongestNamesStayWholeThroughSortAndRescan) {
  // Four digits, then one letter repeated up to 255 characters. All numbers used have four digits,
  // so name order is number order and the expected list can be built by counting up.
  const auto name_of = [](int number) {
    const std::string digits = std::to_string(number);
    return digits + std::string(255 - digits.size(), number % 2 ? 'o' : 'e');
  };
  // Sorts through the global sort_compare, as the program does, and returns the names as strings
  // of their own, which a later scan cannot change.
  const auto sorted_names = [] {
    sort_compare = compare_by_name;
    sort_entries();
    std::vector<std::string> names;
    for (int i = 0; i < file_count; ++i) names.emplace_back(file_table[i].name);
    return names;
  };
  std::vector<std::string> expected{".."};
  for (int n = 1000; n < 1200; ++n) {
    dir.make_file(name_of(n), 1);
    expected.push_back(name_of(n));
  }
  enter(dir.path());
  scan_directory();
  EXPECT_EQ(sorted_names(), expected);

  expected = {".."};
  // Drops the 100 even names below 1200 and adds 100 new ones from 1200 on. Again 200 names are
  // expected, half of them old and half new.
  for (int n = 1000; n < 1300; ++n) {
    if (n < 1200 && n % 2 == 0) {
      ASSERT_EQ(unlink(dir.file(name_of(n)).c_str()), 0);
      continue;
    }
    if (n >= 1200) dir.make_file(name_of(n), 1);
    expected.push_back(name_of(n));
  }
  scan_directory();
  EXPECT_EQ(sorted_names(), expected);
}

// --- Re-reading one entry ---

TEST_F(DirlistTest, RefreshEntryFollowsChangesAndMarksVanishedEntries) {
  dir.make_file("grow.txt", 100, utc_time(2000, 1, 1, 0, 0, 0));
  dir.make_file("gone.txt", 50, utc_time(2001, 2, 3, 4, 5, 6));
  dir.make_file("other.txt", 7);
  enter(dir.path());
  scan_directory();
  const int count = file_count;
  const uint64_t before = total_size;
  const int grow = index_of("grow.txt");
  const int gone = index_of("gone.txt");

  // Writes the file again with 300 bytes and a newer time; the list still holds the old 100 until
  // the entry is refreshed.
  dir.make_file("grow.txt", 300, utc_time(2010, 6, 7, 8, 9, 10));
  refresh_entry(grow);
  EXPECT_EQ(file_table[grow].size, 300u);
  EXPECT_EQ(file_table[grow].date, dos_date(2010, 6, 7));
  // The total moves by the difference of the sizes, 300 - 100, since a refresh of one entry does
  // not add up the whole list again.
  EXPECT_EQ(total_size, before + 200);

  // Taken before the file goes, to check that only the size changes: date, time, attribute and
  // name stay for the row that marks the loss.
  const FileEntry old = file_table[gone];
  ASSERT_EQ(unlink(dir.file("gone.txt").c_str()), 0);
  refresh_entry(gone);
  EXPECT_EQ(file_table[gone].size, VANISHED_SIZE);
  EXPECT_EQ(file_table[gone].date, old.date);
  EXPECT_EQ(file_table[gone].time, old.time);
  EXPECT_EQ(file_table[gone].attribute, old.attribute);
  EXPECT_STREQ(file_table[gone].name, "gone.txt");
  // A vanished entry gives its 50 bytes back to the total, and the mark in its size field must not
  // be added in their place.
  EXPECT_EQ(total_size, before + 200 - 50);
  // The entry keeps its place in the table, so indexes held elsewhere still point to the same
  // files.
  EXPECT_EQ(file_count, count);
  EXPECT_EQ(index_of("gone.txt"), gone);

  // An entry replaced by something the list does not show counts as gone.
  ASSERT_EQ(unlink(dir.file("other.txt").c_str()), 0);
  make_fifo(dir.file("other.txt"));
  refresh_entry(index_of("other.txt"));
  EXPECT_EQ(file_table[index_of("other.txt")].size, VANISHED_SIZE);
  EXPECT_EQ(total_size, before + 200 - 50 - 7);
}

// An entry whose data cannot be read once the directory search has named it
// (it vanished in between): a scan leaves it out, a re-read marks it.
TEST_F(DirlistTest, AnEntryThatCannotBeReadAfterTheSearchNamedIt) {
  dir.make_file("stays.txt", 10);
  dir.make_file("flees.txt", 20);
  enter(dir.path());

  // The directory search still finds this name, but reading its data fails as if the file had just
  // gone.
  vfs.vanishing = {"flees.txt"};
  scan_directory();
  EXPECT_EQ(index_of("flees.txt"), -1);
  EXPECT_NE(index_of("stays.txt"), -1);
  EXPECT_EQ(total_size, 10u);

  vfs.vanishing.clear();
  scan_directory();
  const int flees = index_of("flees.txt");
  ASSERT_NE(flees, -1);
  // Set only after the scan has listed the file, so this time it is the re-read that meets the
  // loss.
  vfs.vanishing = {"flees.txt"};
  refresh_entry(flees);
  EXPECT_EQ(file_table[flees].size, VANISHED_SIZE);
  EXPECT_EQ(total_size, 10u);
  rebuild_line(flees);
  EXPECT_NE(std::string(line_table[flees]).find("** Discarded, Renamed or Relocated **"),
            std::string::npos)
      << line_table[flees];
}

// An entry whose data the file system will not give (a failing disk, a
// parent that may not be searched, a loop of links) stays listed with
// <ERROR> for its size and blank date and time, outside the total; a re-read
// keeps it so, and finds it again once it can be read. A dot file and a
// name the pattern does not select stay out as ever.
TEST_F(DirlistTest, AnEntryWhoseDataCannotBeReadIsListedWithAnErrorMark) {
  for (const int error : {EIO, EACCES, ELOOP}) {
    TempDir here;
    here.make_file("stays.txt", 10);
    here.make_file("bad.txt", 20);
    here.make_file(".hidden.txt", 30);
    here.make_file("bad.c", 40);
    enter(here.path());
    // bad.c is now outside the pattern, whereas .hidden.txt would match it and is left out as a
    // dot file. Neither may come in just because its data cannot be read.
    apply_spec("*.txt");
    vfs.unreadable = {{"bad.txt", error}, {".hidden.txt", error}, {"bad.c", error}};
    scan_directory();
    const int bad = index_of("bad.txt");
    ASSERT_NE(bad, -1) << strerror(error);
    EXPECT_EQ(index_of(".hidden.txt"), -1);
    EXPECT_EQ(index_of("bad.c"), -1);
    // The size field holds a mark rather than a number of bytes. The total must leave it out and
    // stay at the 10 bytes of stays.txt.
    EXPECT_EQ(file_table[bad].size, UNREADABLE_SIZE);
    EXPECT_EQ(total_size, 10u);
    char line[LINE_SIZE];
    format_entry_line(line, bad);
    // Columns 11 to 79 are 69 cells. Padding the expected text to that width also proves that
    // nothing stands in the date and time columns.
    EXPECT_EQ(columns(line, 11, 79), padded("bad      txt   <ERROR>", 69)) << strerror(error);

    refresh_entry(bad);
    EXPECT_EQ(file_table[bad].size, UNREADABLE_SIZE);
    EXPECT_EQ(total_size, 10u);
    vfs.unreadable.clear();
    // The file can be read again, so the mark gives way to the real 20 bytes and the total rises
    // from 10 to 30. The next refresh takes them off again.
    refresh_entry(bad);
    EXPECT_EQ(file_table[bad].size, 20u);
    EXPECT_EQ(total_size, 30u);
    vfs.unreadable = {{"bad.txt", error}};
    refresh_entry(bad);
    EXPECT_EQ(file_table[bad].size, UNREADABLE_SIZE);
    EXPECT_EQ(total_size, 10u);
    vfs.unreadable.clear();
  }
}

// A directory search that fails part way keeps what it read and the way
// back, rings the bell and says on the status line that the list is short.
TEST_F(DirlistTest, ASearchThatFailsPartWayKeepsWhatItReadAndSaysSo) {
  for (int i = 0; i < 6; ++i) dir.make_file("F" + std::to_string(i) + ".DAT", 1);
  enter(dir.path());
  for (const int names : {0, 1, 4}) {
    vfs.names_before_read_error = names;
    // Cleared before each scan, so a result found afterwards was set by that scan and not left
    // over from the round before.
    status_result = nullptr;
    vp->bells = 0;
    scan_directory();
    EXPECT_NE(index_of(".."), -1) << names;
    // The names read before the failure may include "." and "..", and their order is not fixed.
    // After 4 names the list has 3 entries if both were among them (2 files and the way up) and 5
    // if neither was. The max covers a failure at the very first name, where ".." alone remains.
    EXPECT_GE(file_count, std::max(1, names - 1)) << names;
    EXPECT_LE(file_count, names + 1) << names;
    // Each file holds one byte and ".." none, so the total equals the number of files kept.
    EXPECT_EQ(total_size, static_cast<uint64_t>(file_count - 1)) << names;
    EXPECT_EQ(vp->bells, 1) << names;
    ASSERT_NE(status_result, nullptr) << names;
    EXPECT_STREQ(status_result, "incomplete");
  }
  // A value of -1 turns the failure off. The complete scan must then list all 6 files and ".." and
  // set no result.
  vfs.names_before_read_error = -1;
  status_result = nullptr;
  scan_directory();
  EXPECT_EQ(file_count, 7);
  EXPECT_EQ(status_result, nullptr);
}

// On the screen: the unreadable entry's line says <ERROR>, a prefix command
// on it runs, and a short read says incomplete behind the status fields.
TEST_F(DirlistTest, TheScreenShowsWhatCouldNotBeRead) {
  dir.make_file("bad.txt", 20);
  vfs.unreadable = {{"bad.txt", EIO}};
  // These keys take the cursor from the command line to the command field of the second row, the
  // first after "..".
  const std::string to_first_file = key_bytes("DOWN") + key_bytes("DOWN") + key_bytes("HOME");
  // Sorts by name, types "true" on the file's row and runs it. The closing blank answers the pause
  // after the command's output.
  run_zenlo_on_keys(
      dir.path(), "sname" + key_bytes("ENTER") + to_first_file + "true" + key_bytes("ENTER") + " ");
  // With ".." on row 3, the file is on row 4. The star in its command field marks a command that
  // was run.
  EXPECT_EQ(vp->row_text(4).substr(0, 34), "*         bad      txt   <ERROR>  ")
      << vp->screen_dump();
  ASSERT_EQ(ran().size(), 1u);
  EXPECT_NE(ran()[0].find("bad.txt"), std::string::npos) << ran()[0];
  vfs.unreadable.clear();

  // Two names are read and then the search fails, this time while the program starts up, without
  // any key being typed.
  vfs.names_before_read_error = 2;
  run_zenlo_on_keys(dir.path(), "");
  const std::string status = vp->row_text(vp->rows());
  EXPECT_NE(status.find("Bytes   incomplete"), std::string::npos) << status;
  vfs.names_before_read_error = -1;
}

// Out of descriptors, a read of the listed directory again keeps the list
// it had, its order and what was typed on it, and says why; in another
// directory nothing of the old list stays.
TEST_F(DirlistTest, OutOfDescriptorsTheListStays) {
  dir.make_file("ALPHA.TXT", 10);
  dir.make_file("BETA.TXT", 20);
  dir.make_dir("sub");
  const std::string to_first_file = key_bytes("DOWN") + key_bytes("DOWN") + key_bytes("HOME");
  // A pending command leaves the status line no room for the reason.
  const struct {
    int error;
    std::string typed;
  } cases[] = {{EMFILE, ""}, {ENFILE, ""}, {EMFILE, "cat"}};
  for (const auto& c : cases) {
    // The first list is read; every search after it fails.
    vfs.open_error = c.error;
    vfs.opens_before_error = 1;
    // F2 asks for the directory again, which is the search that fails. The text in c.typed is left
    // on the row without ENTER, so it is still pending at that moment.
    run_zenlo_on_keys(dir.path(),
                      "sname" + key_bytes("ENTER") + to_first_file + c.typed + key_bytes("F2"));
    // "..", the two files and sub. Falling back to ".." alone would give 1.
    EXPECT_EQ(file_count, 4) << vp->screen_dump();
    EXPECT_EQ(sort_compare, compare_by_name);
    const int alpha = index_of("ALPHA.TXT");
    // The list was sorted by name before the failed read, so ALPHA.TXT comes right after "..".
    ASSERT_EQ(alpha, 1) << vp->screen_dump();
    EXPECT_EQ(std::string(line_table[alpha]).substr(0, c.typed.size()), c.typed);
    EXPECT_EQ(total_size, 30u);
    const std::string status = vp->row_text(vp->rows());
    if (c.typed.empty()) {
      EXPECT_NE(status.find("Bytes   fd limit"), std::string::npos) << status;
    }

    // A CD elsewhere cannot keep the list of the directory it left.
    vfs.open_error = c.error;
    // Set anew for the second run, whose first search has to succeed before the one after the CD
    // fails.
    vfs.opens_before_error = 1;
    run_zenlo_on_keys(dir.path(), "cd sub" + key_bytes("ENTER"));
    EXPECT_EQ(index_of("ALPHA.TXT"), -1) << vp->screen_dump();
  }
  vfs.open_error = 0;
}

// A directory that cannot be read lists nothing of another: only "..", and
// the status line says why.
TEST_F(DirlistTest, AnUnreadableDirectoryListsOnlyTheWayUpAndWhy) {
  dir.make_file("ALPHA.TXT", 10);
  // Each error has its own wording on the status line. In contrast to a lack of descriptors, these
  // errors do not let the old list stay.
  const struct {
    int error;
    const char* why;
  } cases[] = {{EACCES, "no permission"}, {ENOTCONN, "not answering"}, {ENOENT, "directory gone"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    vfs.open_error = c.error;
    // The list read at the start succeeds and holds ALPHA.TXT; the failure comes with F2, so there
    // is an old list that has to go.
    vfs.opens_before_error = 1;
    run_zenlo_on_keys(dir.path(), key_bytes("F2"));
    EXPECT_EQ(file_count, 1) << vp->screen_dump();
    EXPECT_EQ(index_of(".."), 0);
    const std::string status = vp->row_text(vp->rows());
    // The total is back at 0 bytes and the reason follows it directly, so no size from the old
    // list is left either.
    EXPECT_NE(status.find(std::string("0 B   ") + c.why), std::string::npos) << vp->screen_dump();
  }
  vfs.open_error = 0;
}

// A directory of many names that the pattern does not match is scanned
// without reading the data of each: only directories, links (which may lead
// to one) and matching names are looked at, where the search tells the kind.
TEST_F(DirlistTest, NamesThatCannotBeListedAreNotLookedAt) {
  dir.make_file("KEEP.TXT", 1);
  dir.make_file("SKIP.DAT", 2);
  dir.make_dir("SUB");
  ASSERT_EQ(symlink("SUB", dir.file("LINK").c_str()), 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  apply_spec("*.TXT");
  // Forgets what was looked at so far, so that only the scan's own reads are counted.
  vfs.looked_at.clear();
  scan_directory();

  auto found = listed();
  std::vector<std::string> names;
  for (const auto& [name, entry] : found) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "KEEP.TXT", "LINK", "SUB"}));
  for (const char* name : {"KEEP.TXT", "LINK", "SUB"}) EXPECT_EQ(vfs.looked_at.count(name), 1u);

  // Not every file system tells an entry's kind during the search; where it is unknown, SKIP.DAT
  // might be a directory and has to be looked at. The test asks the directory itself and checks
  // the saving only if the kind is given.
  bool kind_told = false;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) {
      if (std::string(e->d_name) == "SKIP.DAT") kind_told = e->d_type != DT_UNKNOWN;
    }
    closedir(d);
  }
  if (kind_told) {
    EXPECT_EQ(vfs.looked_at.count("SKIP.DAT"), 0u);
  }
}

TEST_F(DirlistTest, RefreshFindsTheExactNameInTheListedDirectory) {
  dir.make_dir("listed");
  dir.make_file("listed/Case.txt", 10);
  enter(dir.file("listed"));
  scan_directory();
  const int index = index_of("Case.txt");
  // The listed directory's path naming another one by now must not change
  // where the entry is looked for.
  ASSERT_EQ(rename(dir.file("listed").c_str(), dir.file("moved").c_str()), 0);
  dir.make_dir("listed");
  dir.make_file("listed/Case.txt", 99);
  // The listed file now differs from its entry only in case, while the old path holds a new
  // Case.txt of 99 bytes. A refresh that ignored case or went by the path would find a file; the
  // right answer is that the entry has vanished.
  ASSERT_EQ(rename(dir.file("moved/Case.txt").c_str(), dir.file("moved/CASE.TXT").c_str()), 0);
  refresh_entry(index);
  EXPECT_EQ(file_table[index].size, VANISHED_SIZE);
  ASSERT_EQ(rename(dir.file("moved/CASE.TXT").c_str(), dir.file("moved/Case.txt").c_str()), 0);
  // Wipes the size and the total by hand, so the 10 expected below can only come from reading the
  // file again. Finding 99 would mean that the wrong directory was read.
  file_table[index].size = 0;
  total_size = 0;
  refresh_entry(index);
  EXPECT_EQ(file_table[index].size, 10u);
}

// --- Dates ---

TEST_F(DirlistTest, DosDateTimeClampsToItsRange) {
  // Covers both sides of each limit, the first second of 1980 and of 2108, and the extreme 64-bit
  // values, which must be clamped and not overflow on the way. An odd second is rounded down, 31
  // to 30.
  struct Case {
    long long mtime;
    uint16_t date;
    uint16_t time;
  } cases[] = {
      {0, dos_date(1980, 1, 1), 0},
      {-1, dos_date(1980, 1, 1), 0},
      {LLONG_MIN, dos_date(1980, 1, 1), 0},
      {utc_time(1979, 12, 31, 23, 59, 59), dos_date(1980, 1, 1), 0},
      {utc_time(1980, 1, 1, 0, 0, 0), dos_date(1980, 1, 1), 0},
      {utc_time(1991, 12, 21, 9, 5, 31), dos_date(1991, 12, 21), dos_time(9, 5, 30)},
      {utc_time(2107, 12, 31, 23, 59, 59), dos_date(2107, 12, 31), dos_time(23, 59, 58)},
      {utc_time(2108, 1, 1, 0, 0, 0), dos_date(2107, 12, 31), dos_time(23, 59, 58)},
      {LLONG_MAX, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
  };
  for (const Case& c : cases) {
    // Starting from 1 shows whether the function writes its results: several cases expect a time
    // of 0, which an untouched zero would satisfy.
    uint16_t date = 1;
    uint16_t time = 1;
    dos_date_time(c.mtime, &date, &time);
    EXPECT_EQ(date, c.date) << c.mtime;
    EXPECT_EQ(time, c.time) << c.mtime;
  }
}

// --- Display lines ---

FileEntry make_entry(const char* name, uint64_t size, uint8_t attribute = ATTR_ARCHIVE,
                     uint16_t date = dos_date(1991, 12, 21), uint16_t time = dos_time(9, 5, 30)) {
  FileEntry entry{};
  entry.attribute = attribute;
  entry.size = size;
  entry.date = date;
  entry.time = time;
  // The entry holds only a pointer to its name, so the text is put into file_names, where it
  // outlasts a temporary such as the 255-character name below.
  entry.name = file_names.keep(name);
  return entry;
}

std::string line_of(const FileEntry& entry) {
  // Makes a list of this one entry, because the formatter takes an index into file_table. The
  // table of cases below builds its entries before the first call, so their names have to survive
  // this.
  make_list(1);
  file_table[0] = entry;
  char line[LINE_SIZE];
  // Filling the buffer first makes a cell that the formatter leaves unwritten, or a missing end of
  // string, visible in the result.
  memset(line, 'x', sizeof line);
  format_entry_line(line, 0);
  return line;
}

TEST_F(DirlistTest, EntryLinesStandInTheirColumns) {
  // Local to this test, where it hides the Field that the column tables use.
  struct Field {
    int from;
    int to;
    std::string text;
  };
  // Translation puts file names in lower case but leaves directories alone. A size of more than 7
  // digits pushes the rest to the right: 12345678 moves the date from column 35 to 36, and the 20
  // digits of wide.bin move it to 48. A name that its columns cut short, or with an extension of
  // four or more letters, is repeated in full from column 60, as far as the line has room. The
  // split strings around the question marks avoid a trigraph.
  struct Case {
    FileEntry entry;
    int translate;
    std::vector<Field> fields;
  } cases[] = {
      {make_entry("README.TXT", 1234),
       0,
       {{1, 10, "          "},
        {11, 19, "README   "},
        {20, 23, "TXT "},
        {24, 34, "    1234   "},
        {35, 48, "21-Dec-1991   "},
        {49, 59, " 9:05.30   "},
        {60, 79, "                    "}}},
      {make_entry("SUBDIR", 0, ATTR_DIRECTORY),
       0,
       {{11, 23, "SUBDIR       "}, {24, 34, "  <DIR>    "}, {35, 45, "21-Dec-1991"}}},
      {make_entry("BIG.DAT", 12345678),
       0,
       {{24, 35, " 12345678   "}, {36, 46, "21-Dec-1991"}, {50, 57, " 9:05.30"}}},
      {make_entry("A.B", 0, ATTR_ARCHIVE, dos_date(2001, 2, 3), 0),
       0,
       {{11, 23, "A        B   "},
        {24, 34, "       0   "},
        {35, 48, " 3-Feb-2001   "},
        {49, 59, " 0:00.00   "}}},
      {make_entry("README.TXT", 1234),
       1,
       {{11, 23, "readme   txt "}, {35, 48, "21-Dec-1991   "}}},  // the month stays
      {make_entry("GONE.TXT", VANISHED_SIZE),
       1,
       {{11, 23, "gone     txt "}, {24, 61, " ** Discarded, Renamed or Relocated **"}}},
      {make_entry("OLDDIR", VANISHED_SIZE, ATTR_DIRECTORY),
       0,
       {{11, 23, "OLDDIR       "}, {24, 61, " ** Discarded, Renamed or Relocated **"}}},
      {make_entry("SUBDIR.X", 0, ATTR_DIRECTORY), 1, {{11, 23, "SUBDIR   X   "}}},
      {make_entry("..", 0, ATTR_DIRECTORY), 1, {{1, 34, "          ..             <DIR>    "}}},
      {make_entry("Makefile", 9), 0, {{11, 23, "Makefile     "}, {24, 31, "       9"}}},
      {make_entry("Mixed.Case", 9),
       1,
       {{11, 23, "mixed    case"}, {60, 79, "mixed.case          "}}},
      {make_entry("sparse.bin", 5ULL << 30),
       0,
       {{24, 37, " 5368709120   "}, {38, 48, "21-Dec-1991"}, {60, 79, std::string(20, ' ')}}},
      {make_entry("GONE.TXT", VANISHED_SIZE),
       0,
       {{11, 23, "GONE     TXT "},
        {24, 61, " ** Discarded, Renamed or Relocated **"},
        {62, 79, "                  "}}},
      {make_entry("verylongname_one.c", 1),
       0,
       {{11, 23, "verylongnc   "}, {60, 79, "verylongname_one.c  "}}},
      {make_entry("page.html", 1),
       0,
       {{11, 23, "page     html"}, {24, 31, "       1"}, {60, 79, "page.html           "}}},
      {make_entry("A.B.C.D", 1), 0, {{11, 23, "A        B.C."}, {60, 79, "A.B.C.D             "}}},
      {make_entry("long_vanished_name.txt", VANISHED_SIZE),
       0,
       {{61, 62, "* "}, {63, 79, "long_vanished_nam"}}},
      {make_entry(std::string(255, 'N').c_str(), 1),
       0,
       {{11, 19, "NNNNNNNNN"}, {60, 79, "NNNNNNNNNNNNNNNNNNNN"}}},
      {make_entry("BadMonth.X", 1, ATTR_ARCHIVE, 13 << 5 | 1),
       0,
       {{35, 48,
         " 1-??"
         "?-1980   "}}},
      {make_entry("NoMonth.X", 1, ATTR_ARCHIVE, 0),
       0,
       {{35, 48,
         " 0-??"
         "?-1980   "}}},
      {make_entry("wide.bin", ~uint64_t{0} - 1), 0, {{24, 47, " 18446744073709551614   "}}},
      {make_entry("wide_and_long.bin", ~uint64_t{0} - 1), 0, {{62, 79, " 9:05.30 wide_and_"}}},
  };
  for (const Case& c : cases) {
    translate_on = c.translate;
    const std::string line = line_of(c.entry);
    ASSERT_EQ(line.size(), 79u) << c.entry.name;
    for (const Field& f : c.fields)
      EXPECT_EQ(columns(line.c_str(), f.from, f.to), f.text)
          << c.entry.name << " columns " << f.from << "-" << f.to << "\n"
          << line;
  }
}

TEST_F(DirlistTest, LongNamesThatStartAlikeShowDifferentLines) {
  const std::string one = line_of(make_entry("verylongname_one.c", 1));
  const std::string two = line_of(make_entry("verylongname_two.c", 1));
  // Up to column 59 both show "verylongn", the extension c and equal figures; only the full name
  // behind them tells the files apart.
  EXPECT_EQ(one.substr(0, 59), two.substr(0, 59));
  EXPECT_NE(one, two);
}

// Another table lays out the same fields where it says, under its own
// titles: a layout is a table, not a formatter of its own.
TEST_F(DirlistTest, TheFormatterAndTheTitlesFollowTheColumnTable) {
  // Each row gives a field, its first column and width, then a title and the column that title
  // starts in, which may differ: Size stands at 44, over the digits of a field that begins at 40.
  // The fields follow each other without gaps and end at column 79.
  static constexpr Column WIDE_NAMES[] = {
      {Field::CMD, 1, 4, "C", 1},           {Field::NAME, 5, 30, "Name", 5},
      {Field::EXTENSION, 35, 5, "Ext", 35}, {Field::SIZE, 40, 11, "Size", 44},
      {Field::DATE, 51, 14, "Date", 51},    {Field::TIME, 65, 15, "Time", 66},
  };
  static_assert(columns_fit_the_line(WIDE_NAMES));
  make_list(1);
  file_table[0] = make_entry("verylongname_one.c", 1234);
  char line[LINE_SIZE];
  format_entry_line_in(WIDE_NAMES, line, 0);
  // The 16 letters before the dot fit into 30 cells, so nothing is cut and the full name is not
  // repeated at the end of the line.
  EXPECT_EQ(std::string(line), padded("    verylongname_one", 34) +
                                   "c        1234   21-Dec-1991    9:05.30" + std::string(7, ' '));

  // The row of titles is 69 wide, and the last title, Time at column 66, just fills it. Each title
  // replaces as many blanks as it has letters, so the width stays the same.
  std::string titles(69, ' ');
  for (const auto& [column, title] :
       {std::pair{1, "C"}, {5, "Name"}, {35, "Ext"}, {44, "Size"}, {51, "Date"}, {66, "Time"}})
    titles.replace(static_cast<size_t>(column - 1), strlen(title), title);
  EXPECT_EQ(titles_row(WIDE_NAMES).text, titles);
}

TEST_F(DirlistTest, RebuildLinesBlanksCmdFieldsAndShowsTheNoFilesLine) {
  make_list(2);
  file_table[0] = make_entry("A.TXT", 1);
  file_table[1] = make_entry("B.TXT", 2);
  // Both a command typed on a row and the mark of one already run have to disappear, and the view
  // has to return to the top.
  strcpy(line_table[0], "typed cmd");
  strcpy(line_table[1], "*");
  top_line = 1;
  rebuild_lines();
  EXPECT_EQ(top_line, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(columns(line_table[i], 1, 10), "          ");
    EXPECT_EQ(strlen(line_table[i]), 79u);
  }
  EXPECT_EQ(columns(line_table[1], 11, 11), "B");

  // Even an empty list needs its first line, since the message is written there.
  make_list(0);
  top_line = 1;
  rebuild_lines();
  EXPECT_EQ(top_line, 0);
  // The message with its 10 leading blanks is 46 characters long and is filled up to the usual 79.
  EXPECT_EQ(
      std::string(line_table[0]),
      std::string("          ** No files match search criteria **") + std::string(79 - 46, ' '));
}

TEST_F(DirlistTest, DateAndTimeTexts) {
  // The longest text is a date of 14 characters, which with its end mark fits into 16.
  char text[16];
  format_date_text(text, dos_date(1991, 12, 21));
  EXPECT_STREQ(text, "21-Dec-1991   ");
  format_date_text(text, dos_date(2107, 1, 9));
  EXPECT_STREQ(text, " 9-Jan-2107   ");
  format_time_text(text, dos_time(23, 59, 58));
  EXPECT_STREQ(text, "23:59.58   ");
  // All bits set give 31 for the hour, 63 for the minute and 31 doubled, 62, for the second.
  format_time_text(text, 0xFFFF);  // fields beyond a real time still fit
  EXPECT_STREQ(text, "31:63.62   ");
}

}  // namespace
