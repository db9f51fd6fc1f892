/*
 * Checks the list's sort commands and the comparison functions behind them, through the globals
 * they share with the screen: file_table, file_count, line_table and sort_compare. A test loads
 * rows with fill, runs a command or sort_entries, and reads the names back with order. Equal
 * entries must keep their earlier order, so most tables contain ties whose input order shows in
 * the result. The larger table also sets the sort against a plain exchange of neighbours. The last
 * tests look at what is left round the list: an empty list, a null comparison, the cursor and the
 * painted rows.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/sorting.h"
#include "screen/painting.h"
#include "screen/sort_commands.h"
#include "support/zenlo_fixture.h"

namespace {

// One list entry as a test writes it. The defaults let a table give just the fields its sort looks
// at; the default date 0x21 is 1 January 1980 at the packing of date_of: (0 << 9) | (1 << 5) | 1.
struct Row {
  std::string name;
  uint64_t size = 0;
  uint8_t attribute = ATTR_ARCHIVE;
  uint16_t date = 0x21;
  uint16_t time = 0;
};

Row dir_row(const std::string& name) { return {name, 0, ATTR_DIRECTORY}; }

// Packs a date so that a later day is a larger number: year in the top seven bits, then month,
// then day. The year must lie in 1980 to 2107. From 2044 on the top bit is set (64 << 9 is 32768),
// while 31 December 2043 gives 32671, so a signed comparison would put 2050 before 1980.
uint16_t date_of(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Packs a time with the hour on top and the low five bits zero. From 16:00 the top bit is set:
// 20:00 is 40960 and 8:00 is 16384, so the evening rows also need an unsigned comparison.
uint16_t time_of(int hour, int minute) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5));
}

class SortingTest : public ZenloTest {
 protected:
  // The base fixture is set up first; the screen is needed because the sort commands also move the
  // cursor and repaint, which the last test reads back from vp.
  void SetUp() override {
    ZenloTest::SetUp();
    init_screen();
  }

  // Replaces the whole list, so a test can call it again for each case of a loop.
  static void fill(const std::vector<Row>& rows) {
    make_list(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      FileEntry& e = file_table[i];
      // Clears what an earlier fill may have left in the fields that Row does not set.
      e = FileEntry{};
      e.name = file_names.keep(rows[i].name.c_str());
      e.size = rows[i].size;
      e.attribute = rows[i].attribute;
      e.date = rows[i].date;
      e.time = rows[i].time;
    }
    // The lines are made from the entries, so this comes after all of them are filled in.
    rebuild_lines();
  }

  // Copies the names out in table order, so the result stays as it was when the table is sorted
  // again.
  static std::vector<std::string> order() {
    std::vector<std::string> names;
    for (int i = 0; i < file_count; ++i) names.push_back(file_table[i].name);
    return names;
  }
};

TEST_F(SortingTest, KeyFunctionsOrderTheTable) {
  struct Case {
    const char* what;
    // The commands take no arguments: they work on the list that fill has just put into the
    // globals.
    void (*sort)();
    std::vector<Row> rows;
    std::vector<std::string> expected;
  } cases[] = {
      {"names compare as upper-cased bytes, the dot included",
       SNAME,
       {{"B.TXT"},
        {"A.X"},
        {"AB"},
        {"A-B.TXT"},
        dir_row(".."),
        {"A.TXT"},
        {"1.C"},
        {"a.y"},
        {"_U"}},
       {"..", "1.C", "A-B.TXT", "A.TXT", "A.X", "a.y", "AB", "B.TXT", "_U"}},
      {"names equal but for case keep their order",
       SNAME,
       {{"readme"}, {"B"}, {"README"}, {"Readme."}},
       {"B", "readme", "README", "Readme."}},
      {"no extension first, then '..', then by extension and name part",
       SEXT,
       {{"PROG.EXE"},
        {"README"},
        dir_row(".."),
        {"A.TXT"},
        {"Z.C"},
        {"MAKEFILE"},
        {"B.C"},
        {"1.EXE"},
        {"x.tar.gz"}},
       {"MAKEFILE", "README", "..", "B.C", "Z.C", "1.EXE", "PROG.EXE", "x.tar.gz", "A.TXT"}},
      {"largest first; empty files and directories keep their order; vanished last",
       SSIZE,
       {{"A", 10},
        dir_row("DIR1"),
        {"B", 0},
        {"V", VANISHED_SIZE},
        {"C", 100},
        {"HUGE", 5ULL << 30},
        {"D", 10},
        dir_row("DIR2")},
       {"HUGE", "C", "A", "D", "DIR1", "B", "DIR2", "V"}},
      {"entries of unknown size together at the end, behind the vanished, in their order",
       SSIZE,
       {{"E1", UNREADABLE_SIZE},
        {"A", 10},
        {"V", VANISHED_SIZE},
        {"E2", UNREADABLE_SIZE},
        {"B", 0},
        {"HUGE", 5ULL << 30}},
       {"HUGE", "A", "B", "V", "E1", "E2"}},
      {"newest first, by date then time; equal ones keep their order",
       SDATE,
       {{"OLD", 0, ATTR_ARCHIVE, date_of(1990, 1, 1), time_of(23, 0)},
        {"MORNING", 0, ATTR_ARCHIVE, date_of(2020, 5, 5), time_of(8, 0)},
        {"SAME1", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(1, 0)},
        {"EVENING", 0, ATTR_ARCHIVE, date_of(2020, 5, 5), time_of(20, 0)},
        {"SAME2", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(1, 0)}},
       {"EVENING", "MORNING", "SAME1", "SAME2", "OLD"}},
      {"date words compare unsigned: 2044 and later are the newest",
       SDATE,
       {{"Y2020", 0, ATTR_ARCHIVE, date_of(2020, 1, 1)},
        {"Y2050", 0, ATTR_ARCHIVE, date_of(2050, 1, 1)},
        {"Y2043", 0, ATTR_ARCHIVE, date_of(2043, 12, 31)}},
       {"Y2050", "Y2043", "Y2020"}},
      {"reverse", REVERSE, {{"1"}, {"2"}, {"3"}, {"4"}}, {"4", "3", "2", "1"}},
      {"reverse of two", REVERSE, {{"1"}, {"2"}}, {"2", "1"}},
      {"reverse of one", REVERSE, {{"1"}}, {"1"}},
  };
  for (const Case& c : cases) {
    fill(c.rows);
    c.sort();
    EXPECT_EQ(order(), c.expected) << c.what;
  }
}

// The comparisons on the pairs that are easy to get wrong, and the sort by
// each of them against the exchange of adjacent entries that the order is
// defined by, on all the entries of the pairs at once.
TEST_F(SortingTest, ComparisonsOnTrickyPairsAndTheSortAgreesWithThem) {
  // A pair is compared both ways round. Some pairs pin down finer points: y.TAR goes before
  // x.tar.gz, so the extension starts at the first dot (TAR is the beginning of TAR.GZ; after the
  // last dot, GZ would win). 5ULL << 32 has 32 zero low bits, so a size cut to 32 bits would lose
  // to 5ULL << 30.
  struct Case {
    EntryCompare compare;
    Row a;
    Row b;
    // Both false means a tie, which the sort must leave in its earlier order; both true would be
    // no order at all.
    bool a_first;
    bool b_first;
  } cases[] = {
      {compare_by_name, {"A.X"}, {"AB"}, true, false},         // AB is listed as AB.: '.' below 'B'
      {compare_by_name, {"A-B.TXT"}, {"A.TXT"}, true, false},  // '-' below '.'
      {compare_by_name, dir_row(".."), {"1.C"}, true, false},
      {compare_by_name, {"A"}, {"A.B"}, true, false},  // A. is the shorter beginning
      {compare_by_name, {"a.y"}, {"A.X"}, false, true},
      {compare_by_name, {"readme"}, {"README."}, false, false},
      {compare_by_name, {"Z.X"}, {"\xC3\xA9.X"}, true, false},         // bytes are unsigned
      {compare_by_extension, {"README"}, dir_row(".."), true, false},  // "" before "."
      {compare_by_extension, dir_row(".."), {"1.EXE"}, true, false},
      {compare_by_extension, {"A-B.TXT"}, {"A.TXT"}, false, true},  // name part A first
      {compare_by_extension, {"A.X"}, {"AB"}, false, true},
      {compare_by_extension, {"B.C"}, {"A.CC"}, true, false},
      {compare_by_extension, {"Z.C"}, {"A.C\x01"}, true, false},  // whatever byte follows
      {compare_by_extension, {"Z.c"}, {"a.C"}, false, true},
      {compare_by_extension, {"x.tar.gz"}, {"y.TAR"}, false, true},
      {compare_by_extension, {"MAKEFILE"}, {"Makefile."}, false, false},
      {compare_by_size, {"S1", 10}, {"S2", 10}, false, false},
      {compare_by_size, {"EMPTY", 0}, dir_row("DIR"), false, false},
      {compare_by_size, {"ONE", 1}, dir_row("DIR"), true, false},
      {compare_by_size, {"EMPTY", 0}, {"GONE", VANISHED_SIZE}, true, false},
      {compare_by_size, {"GONE", VANISHED_SIZE}, {"ERR", UNREADABLE_SIZE}, true, false},
      {compare_by_size, {"E1", UNREADABLE_SIZE}, {"E2", UNREADABLE_SIZE}, false, false},
      {compare_by_size, {"HUGE", 5ULL << 32}, {"BIG", 5ULL << 30}, true, false},
      {compare_by_date,
       {"D1", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(1, 0)},
       {"D2", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(1, 0)},
       false,
       false},
      {compare_by_date,
       {"LATE", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(20, 0)},
       {"EARLY", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(8, 0)},
       true,
       false},
      {compare_by_date,
       {"NEXT_DAY", 0, ATTR_ARCHIVE, date_of(2000, 1, 2), time_of(0, 0)},
       {"EVENING", 0, ATTR_ARCHIVE, date_of(2000, 1, 1), time_of(23, 0)},
       true,
       false},
      {compare_by_date,
       {"Y2050", 0, ATTR_ARCHIVE, date_of(2050, 1, 1)},
       {"Y2020", 0, ATTR_ARCHIVE, date_of(2020, 1, 1)},
       true,
       false},
  };
  for (const Case& c : cases) {
    fill({c.a, c.b});
    SCOPED_TRACE(c.a.name + " / " + c.b.name);
    EXPECT_EQ(c.compare(file_table[0], file_table[1]), c.a_first);
    EXPECT_EQ(c.compare(file_table[1], file_table[0]), c.b_first);
  }

  for (EntryCompare compare :
       {compare_by_name, compare_by_extension, compare_by_size, compare_by_date}) {
    std::vector<Row> rows;
    for (const Case& c : cases) {
      // b goes in before a, so the many pairs in which a belongs first start out the wrong way
      // round and the sort has work to do.
      rows.push_back(c.b);
      rows.push_back(c.a);
    }
    fill(rows);
    // Copied before the sort, so both methods start from the same order; with ties, a different
    // start could give a different result.
    std::vector<FileEntry> exchanged(file_table.begin(), file_table.begin() + file_count);
    // Passes repeat until one makes no exchange. Since only a strict "comes before" swaps
    // neighbours, equal entries never pass each other, and this gives the stable order that
    // sort_entries has to match.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t i = 0; i + 1 < exchanged.size(); ++i) {
        if (compare(exchanged[i + 1], exchanged[i])) {
          std::swap(exchanged[i], exchanged[i + 1]);
          moved = true;
        }
      }
    }
    std::vector<std::string> expected;
    for (const FileEntry& e : exchanged) expected.push_back(e.name);
    // sort_entries takes its comparison from this global, not from an argument.
    sort_compare = compare;
    sort_entries();
    EXPECT_EQ(order(), expected);
  }
}

// The name sort gives A, B, C, D; the size sort then puts the 9s, B and D, before the 5s, A and C.
// Sorting the original rows by size alone would end in C, A, so the result depends on the second
// sort keeping the order of the first.
TEST_F(SortingTest, SizeSortAfterNameSortKeepsEqualSizesInNameOrder) {
  fill({{"C", 5}, {"B", 9}, {"A", 5}, {"D", 9}});
  SNAME();
  SSIZE();
  EXPECT_EQ(order(), (std::vector<std::string>{"B", "D", "A", "C"}));
  EXPECT_EQ(sort_compare, &compare_by_size);
}

TEST_F(SortingTest, SnameextAlternatesNameAndExtension) {
  // The two orders are opposite here: B.A has the lower extension and A.B the lower name, so each
  // call must visibly turn the list round.
  fill({{"B.A"}, {"A.B"}});
  const std::vector<std::string> by_name{"A.B", "B.A"};
  const std::vector<std::string> by_extension{"B.A", "A.B"};
  for (const auto& expected : {by_name, by_extension, by_name}) {
    SNAMEEXT();
    EXPECT_EQ(order(), expected);
  }
  // After an odd number of calls, the last by name, the next turn is the extension's.
  EXPECT_EQ(sort_by_name_next, 0);
}

TEST_F(SortingTest, ReverseTwiceRestoresAndKeepsTheComparison) {
  fill({{"X"}, {"Y"}, {"Z"}});
  sort_compare = compare_by_date;
  REVERSE();
  REVERSE();
  EXPECT_EQ(order(), (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_EQ(sort_compare, &compare_by_date);
}

TEST_F(SortingTest, ReverseOfAnEmptyListShowsTheNoFilesLine) {
  fill({});
  REVERSE();
  EXPECT_EQ(file_count, 0);
  // rfind from position 0 can match only at the start, so this asks whether the line begins with
  // the text.
  EXPECT_EQ(std::string(line_table[0]).rfind(NO_FILES_TEXT, 0), 0u);
}

TEST_F(SortingTest, SortEntriesWithoutAComparisonChangesNothing) {
  fill({{"B"}, {"A"}});
  sort_compare = nullptr;
  sort_entries();
  EXPECT_EQ(order(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(SortingTest, AfterASortTheListShowsFromTheTopWithBlankCmdFields) {
  for (void (*sort)() : {SNAME, SEXT, SSIZE, SDATE, SNAMEEXT, REVERSE}) {
    fill({{"B.TXT", 1}, {"A.TXT", 2}});
    // Stands for a command typed beside the first file. The sort moves that entry down, so the
    // check below covers the blank field of every row, not just the first.
    strcpy(line_table[0], "del /");
    // This and insert_mode are set away from the values expected after the sort, so a command that
    // left them alone would fail.
    top_line = 1;
    insert_mode = 1;
    sort();
    EXPECT_EQ(top_line, 0);
    for (int i = 0; i < file_count; ++i)
      EXPECT_EQ(std::string(line_table[i], 10), std::string(10, ' '));
    EXPECT_EQ(cursor_col, 7);
    EXPECT_EQ(cursor_row, command_row);
    EXPECT_EQ(insert_mode, 0);
    // The first entry stands on the first row of the file area.
    EXPECT_EQ(vp->row_text(3).substr(0, 23), std::string(line_table[0], 23)) << vp->screen_dump();
  }
}

}  // namespace
