#include "commands/prefix_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/interpreter.h"
#include "commands/prefix_expansion.h"
#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "screen/editing.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/zenlo_fixture.h"

namespace {

constexpr KeyCode SPARE_KEY = 400;  // a key code without a default binding

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

void set_entry(int index, const char* name, uint8_t attribute = ATTR_ARCHIVE) {
  FileEntry& entry = file_table[index];
  entry = FileEntry{};
  entry.attribute = attribute;
  entry.name = file_names.keep(name);
}

std::string fresh_line(int index) {
  char line[LINE_SIZE];
  format_entry_line(line, index);
  return line;
}

}  // namespace

// --- Expansion of the / codes, with no file system involved.

struct ExpansionCase {
  const char* name;
  int slashoption;
  const char* command;
  const char* expanded;
};

class ExpansionTest : public ZenloTest, public ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(ExpansionTest, ExpandsCodes) {
  const ExpansionCase& c = GetParam();
  std::strcpy(current_dir, "/work/");
  make_list(1);
  set_entry(0, c.name);
  slashoption_on = c.slashoption;
  const PrefixExpansion expanded = expand_prefix_command(c.command, 0);
  EXPECT_EQ(expanded.refusal, "");
  EXPECT_EQ(expanded.shown, c.expanded);
}

// The table of docs/commands.md, and the long-standing examples that are safe.
INSTANTIATE_TEST_SUITE_P(
    Codes, ExpansionTest,
    ::testing::Values(
        ExpansionCase{"README.TXT", 1, "del", "del /work/README.TXT"},
        ExpansionCase{"README.TXT", 1, "type /", "type /work/README.TXT"},
        ExpansionCase{"README.TXT", 1, "mv / \"/N\"bak", "mv /work/README.TXT \"README.\"bak"},
        ExpansionCase{"README.TXT", 1, "ren / /NBAK", "ren /work/README.TXT /NBAK"},
        ExpansionCase{"README.TXT", 1, "echo /NE /N.bak", "echo README.TXT README..bak"},
        ExpansionCase{"README.TXT", 1, "xcopy /D*.*", "xcopy /work/*.*"},
        ExpansionCase{"README.TXT", 1, "edit /D/N", "edit /work/README."},
        ExpansionCase{"README.TXT", 1, "echo /dnet", "echo /work/README.TXTTXT"},
        ExpansionCase{"README.TXT", 1, "copy / A:/NE", "copy /work/README.TXT A:README.TXT"},
        // Paths are left as they stand.
        ExpansionCase{"README.TXT", 1, "mv / /tmp", "mv /work/README.TXT /tmp"},
        ExpansionCase{"README.TXT", 1, "cp / /tmp/", "cp /work/README.TXT /tmp/"},
        ExpansionCase{"README.TXT", 0, "cp / /tmp/", "cp /work/README.TXT /tmp/"},
        ExpansionCase{"README.TXT", 1, "cat / 2>/dev/null", "cat /work/README.TXT 2>/dev/null"},
        ExpansionCase{"README.TXT", 1, "ls /etc/ ~/Documents",
                      "ls /etc/ ~/Documents /work/README.TXT"},
        ExpansionCase{"README.TXT", 1, "cp / /tmp/x/NE", "cp /work/README.TXT /tmp/xREADME.TXT"},
        ExpansionCase{"README.TXT", 0, "cp / /tmp/x/NE", "cp /work/README.TXT /tmp/x/NE"},
        ExpansionCase{"README.TXT", 1, "echo /n:/ x", "echo README.:/ x"},
        ExpansionCase{"README.TXT", 1, "dir //w", "dir /w /work/README.TXT"},
        ExpansionCase{"README.TXT", 0, "dir //w", "dir //w /work/README.TXT"},
        ExpansionCase{"README.TXT", 1, "dir /w", "dir /w /work/README.TXT"},
        ExpansionCase{"README.TXT", 0, "ls / /D", "ls /work/README.TXT /D"},
        ExpansionCase{"README.TXT", 1, "ls x\\/NE", "ls x\\/NE /work/README.TXT"},
        // The user's own quotes.
        ExpansionCase{"README.TXT", 1, "echo '/NE'", "echo 'README.TXT'"},
        ExpansionCase{"README.TXT", 1, "cat '/'", "cat '/work/README.TXT'"},
        ExpansionCase{"README.TXT", 1, "cat \"/ \"", "cat \"/work/README.TXT \""},
        ExpansionCase{"Makefile", 1, "cat /", "cat /work/Makefile"},
        ExpansionCase{"Makefile", 1, "echo /N", "echo Makefile."},
        ExpansionCase{"Makefile", 1, "echo [/E]", "echo ['']"},
        ExpansionCase{"archive.tar.gz", 1, "echo /N /E", "echo archive. tar.gz"}));

// The examples of docs/commands.md, read from the page itself: the table of
// SLASHOPTION ON, then the one of OFF.
TEST_F(ZenloTest, ExpandsTheDocumentedExamples) {
  std::ifstream page(std::string(ZENLO_TEST_DATA) + "/../../docs/commands.md");
  ASSERT_TRUE(page.good());
  std::strcpy(current_dir, "/home/ann/");
  make_list(1);
  set_entry(0, "notes.txt");
  for (int on : {1, 0}) {
    SCOPED_TRACE(on != 0 ? "SLASHOPTION ON" : "SLASHOPTION OFF");
    slashoption_on = on;
    const std::string header =
        on != 0 ? "| Typed | Runs |" : "| Typed with SLASHOPTION OFF | Runs |";
    std::string row;
    while (std::getline(page, row) && row != header) {
    }
    std::getline(page, row);  // |---|---|
    int examples = 0;
    while (std::getline(page, row) && row.rfind("| `", 0) == 0) {
      // | `typed` | `runs` |
      size_t middle = row.find("` | `");
      ASSERT_NE(middle, std::string::npos) << row;
      std::string typed = row.substr(3, middle - 3);
      std::string runs = row.substr(middle + 5, row.size() - middle - 5 - 3);
      EXPECT_EQ(expand_prefix_command(typed.c_str(), 0).shown, runs) << row;
      ++examples;
    }
    EXPECT_GT(examples, 0);
  }
}

struct QuotingCase {
  const char* dir;
  const char* name;
  const char* command;
  const char* expanded;
};

class QuotingTest : public ZenloTest, public ::testing::WithParamInterface<QuotingCase> {};

TEST_P(QuotingTest, QuotesEverySubstitutedPiece) {
  const QuotingCase& c = GetParam();
  std::strcpy(current_dir, c.dir);
  make_list(1);
  set_entry(0, c.name);
  slashoption_on = 1;
  const PrefixExpansion expanded = expand_prefix_command(c.command, 0);
  EXPECT_EQ(expanded.refusal, "");
  EXPECT_EQ(expanded.shown, c.expanded);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, QuotingTest,
    ::testing::Values(
        QuotingCase{"/tmp/my dir/", "a.txt", "ls /D*.*", "ls '/tmp/my dir/'*.*"},
        QuotingCase{"/w/", "it's", "cat /", "cat '/w/it'\\''s'"},
        QuotingCase{"/w/", "$(x)", "rm", "rm '/w/$(x)'"},
        QuotingCase{"/w/", "a b.c d", "mv / /N\"/E\"bak", "mv '/w/a b.c d' 'a b.'\"c d\"bak"},
        // Each piece quoted for the quotes the user put round it.
        QuotingCase{"/w/", "$(x).t", "echo '/NE'", "echo '$(x).t'"},
        QuotingCase{"/w/", "$(x).t", "echo \"/NE\"", "echo \"\\$(x).t\""},
        QuotingCase{"/w/", "$(x).t", "cat '/ '", "cat '/w/$(x).t '"},
        QuotingCase{"/w/", "$(x).t", "ls x\\/NE", "ls x\\/NE '/w/$(x).t'"},
        QuotingCase{"/w/", "it's", "echo '/N'", "echo 'it'\\''s.'"},
        QuotingCase{"/w/", "a\"`b", "echo \"/\"", "echo \"/w/a\\\"\\`b\""},
        QuotingCase{"/w/", "a'b", "echo \"$(cat '/')\"", "echo \"$(cat '/w/a'\\''b')\""},
        QuotingCase{"/w/", "a b", "echo $(basename /)", "echo $(basename '/w/a b')"},
        QuotingCase{"/w/", "ab", "echo `basename /`", "echo `basename /w/ab`"},
        // Inside ` ` a backquote ends it even in quotes, and \ and $ lose a backslash.
        QuotingCase{"/w/", "a`b\\c$d", "echo `basename /`", "echo `basename '/w/a\\`b\\\\c\\$d'`"},
        // Left open, the quote still holds the appended name.
        QuotingCase{"/w/", "a'b", "echo 'x", "echo 'x /w/a'\\''b"},
        // A name that begins with '-' must not be read as an option.
        QuotingCase{"/w/", "-rf", "touch /N", "touch ./-rf."},
        QuotingCase{"/w/", "-rf", "touch \"/N\"", "touch \"./-rf.\""},
        QuotingCase{"/w/", "-rf", "touch x/N", "touch x-rf."},
        QuotingCase{"/w/", "-a b", "echo;/N", "echo;'./-a b.'"},
        QuotingCase{"/w/", "x.-e", "echo /E", "echo ./-e"},
        QuotingCase{"/w/", "-x.y", "echo /DN", "echo /w/-x."},
        QuotingCase{"/w/", "~user", "echo /N", "echo '~user.'"}));

// Inside `...` and ${...} a name that needs quoting is not placed at all.
TEST_F(ZenloTest, RefusesNamesWhereQuotesCannotHoldThem) {
  std::strcpy(current_dir, "/w/");
  make_list(1);
  set_entry(0, "a`b");
  slashoption_on = 1;
  for (const char* command : {"echo ${x:-/NE}", "echo \"`cat '/NE'`\""})
    EXPECT_NE(expand_prefix_command(command, 0).refusal, "") << command;
}

// Pieces next to the shell's own syntax: a comment, a $ or a ~, a word that
// could be an assignment or a reserved word, operators on both sides of an
// empty piece. Each stays text; run by /bin/sh, none runs the marker.
struct SyntaxCase {
  const char* name;
  const char* command;
  const char* expanded;  // nullptr: refused, nothing runs
};

class ShellSyntaxTest : public ZenloTest, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(ShellSyntaxTest, KeepsEveryPieceText) {
  const SyntaxCase& c = GetParam();
  TempDir dir;
  std::strcpy(current_dir, (dir.path() + "/").c_str());
  make_list(1);
  set_entry(0, c.name);
  slashoption_on = 1;
  const PrefixExpansion expanded = expand_prefix_command(c.command, 0);
  if (c.expanded == nullptr) {
    EXPECT_NE(expanded.refusal, "") << expanded.shown;
    return;
  }
  ASSERT_EQ(expanded.refusal, "") << c.command;
  std::string wanted = c.expanded;
  for (size_t at; (at = wanted.find("@D")) != std::string::npos;) wanted.replace(at, 2, dir.path());
  EXPECT_EQ(expanded.shown, wanted) << c.command;
  for (size_t k = 0; k < expanded.pieces.size(); ++k)
    setenv(piece_variable(k).c_str(), expanded.pieces[k].c_str(), 1);
  const std::string run = "cd '" + dir.path() + "' && { " + expanded.text + "\n} >/dev/null 2>&1";
  EXPECT_NE(std::system(run.c_str()), -1);
  for (size_t k = 0; k < expanded.pieces.size(); ++k) unsetenv(piece_variable(k).c_str());
  EXPECT_NE(access(dir.file("PWNED").c_str(), F_OK), 0) << expanded.text;
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, ShellSyntaxTest,
    ::testing::Values(
        // A line end in a name would end the comment round it.
        SyntaxCase{"x\ntouch PWNED\n", "ls # look", nullptr},
        SyntaxCase{"x\ntouch PWNED\n.t", "echo hi #/N", nullptr},
        SyntaxCase{"a b", "echo hi # /", "echo hi # '@D/a b'"},
        SyntaxCase{"a b", "echo ''# /", "echo ''# '@D/a b'"},
        // Behind a lone $ shells differ on what a quote starts; behind a
        // name a piece shown unquoted would lengthen it.
        SyntaxCase{"a.HOME", "echo $/E", nullptr}, SyntaxCase{"a.HOME", "echo \"$/E\"", nullptr},
        SyntaxCase{"8b", "echo $U/N", "echo $U'8b.'"},
        SyntaxCase{"8b", "echo \"$U/N\"", "echo \"$U\"\"8b.\""},
        SyntaxCase{"Makefile", "echo $/E(touch PWNED)", nullptr},
        // $$ is whole: the ( behind it opens no command.
        SyntaxCase{"x\";touch PWNED;\"", "echo \"$$( / \"",
                   "echo \"$$( @D/x\\\";touch PWNED;\\\" \""},
        // An empty piece keeps the texts on its sides apart.
        SyntaxCase{"Makefile", "echo a &/E& echo b", "echo a &''& echo b"},
        SyntaxCase{"Makefile", "/E#x", "''#x"}, SyntaxCase{"Makefile", "echo x;/E~", "echo x;''~"},
        SyntaxCase{"Makefile", "echo [/E]", "echo ['']"},
        // A user's home, an assignment and a reserved word are not made of names.
        SyntaxCase{"x.root", "echo ~/E", "echo ~'root'"},
        SyntaxCase{"a.PATH", "/E=1 env", "'PATH'=1 env"},
        SyntaxCase{"x.if", "/E true; then touch PWNED; fi", "'if' true; then touch PWNED; fi"},
        // The guard of a leading '-' only where a word starts.
        SyntaxCase{"-a", "echo d'd '/N", "echo d'd '-a."},
        SyntaxCase{"-a", "echo $(echo /N)", "echo $(echo ./-a.)"},
        SyntaxCase{"-a", "echo /en#", "echo ''./-a.#"},
        // What the user typed decides where a word starts, not a piece.
        SyntaxCase{"a.b ", "echo \"/E/\"", "echo \"b /\""},
        // Inside arithmetic a value is read as an expression: no piece.
        SyntaxCase{"$(touch PWNED)", "echo $(( / ))", nullptr},
        SyntaxCase{"x.$(touch PWNED)", "echo \"$((1+/E))\"", nullptr},
        SyntaxCase{"x.)touch PWNED(", "echo $(echo $(((/E))))", nullptr},
        SyntaxCase{"x.5", "echo $((1+/E))", nullptr},
        SyntaxCase{"a b.c", "echo $((2)) /", "echo $((2)) '@D/a b.c'"}));

TEST(ShellQuote, QuotesOnlyWhatTheShellWouldRead) {
  struct {
    const char* piece;
    const char* quoted;
  } cases[] = {
      {"", ""},
      {"A-Z_a.z/0+9,:@%", "A-Z_a.z/0+9,:@%"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"''", "''\\'''\\'''"},
      {"a*", "'a*'"},
      {"x=1", "'x=1'"},
      {"line\nbreak", "'line\nbreak'"},
      {"\xff", "'\xff'"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_quote(c.piece), c.quoted) << c.piece;
}

// --- Prefix commands on a listed directory.

class PrefixTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
  }

  // Takes ".." out of the list, so that every index is one of the test's files.
  void drop_parent() {
    int parent = listed_index("..");
    std::memmove(&file_table[parent], &file_table[parent + 1],
                 sizeof(FileEntry) * static_cast<size_t>(file_count - parent - 1));
    --file_count;
    rebuild_lines();
  }

  // The entry's line as the user sees it on the list.
  std::string shown(int index) { return line_table[index]; }

  TempDir dir;
};

TEST_F(PrefixTest, FindsTheTypedCommand) {
  dir.make_file("README.TXT", 1234);
  dir.make_dir("SUBDIR");
  list(dir.path());
  const std::string full = std::string(current_dir) + "README.TXT";
  struct {
    int col;
    const char* typed;
    std::string runs;
  } cases[] = {
      {1, "echo", "echo " + full},
      {4, "echo  ", "echo " + full},
      {1, "echo /", "echo " + full},
      // Running over the name: everything typed, up to its last column.
      {1, "echo / DONE", "echo " + full + " DONE"},
      // Col 12 holds the name's own E: typed over, it still counts.
      {1, "echo / ABCDE", "echo " + full + " ABCDE"},
      {1, "echo / /N", "echo " + full + " README."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    int i = listed_index("README.TXT");
    rebuild_lines();
    vp->forget_commands();
    area_dirty = 0;
    type_over(i, c.col, c.typed);
    process_prefix_commands();
    ASSERT_EQ(vp->commands_run.size(), 1u);
    EXPECT_EQ(ran()[0], c.runs);
    EXPECT_EQ(area_dirty, 1);
    EXPECT_EQ(shown(i), "*" + fresh_line(i).substr(1));
    EXPECT_EQ(screen_dirty, 1);
  }
}

// RELATIVE typed on the command line, and a prefix command run by the same
// ENTER: while it is ON, / and the name appended when there is no code are
// ./name, read against the directory the command runs in; name parts never
// get ./, and /D is the directory's path either way.
TEST_F(PrefixTest, RelativeNamesTheFileFromItsDirectory) {
  for (const char* name : {"a.txt", "-x.txt", "b.txt", "c.txt", "d.txt"})
    write_file(dir.file(name), "x\n");
  list(dir.path());
  const std::string d = current_dir;
  struct {
    const char* line;  // typed on the command line
    const char* name;
    const char* typed;  // in the name's Cmd field
    std::string runs;
    const char* gone;  // nullptr: none
    const char* made;
  } cases[] = {
      {"relative on", "a.txt", "rm", "rm ./a.txt", "a.txt", nullptr},
      {"", "-x.txt", "rm", "rm ./-x.txt", "-x.txt", nullptr},
      {"", "b.txt", "cp / /NE.old", "cp ./b.txt b.txt.old", nullptr, "b.txt.old"},
      {"", "c.txt", "cp /D/NE /N.copy", "cp " + d + "c.txt c..copy", nullptr, "c..copy"},
      {"RELATIVE OFF", "d.txt", "rm", "rm " + d + "d.txt", "d.txt", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.typed);
    vp->forget_commands();
    std::strcpy(command_line, c.line);
    type_over(listed_index(c.name), 1, c.typed);
    vp->type_bytes("x");  // for the pause after the command's output
    EXECUTE();
    ASSERT_EQ(vp->commands_run.size(), 1u);
    EXPECT_EQ(ran()[0], c.runs);
    if (c.gone != nullptr) {
      EXPECT_FALSE(std::filesystem::exists(dir.file(c.gone)));
    }
    if (c.made != nullptr) {
      EXPECT_EQ(read_file(dir.file(c.made)), "x\n");
    }
  }
  EXPECT_EQ(relative_on, 0);
}

// Typed through the editing keys: only the typed columns form the command,
// wherever an edit moved Zenlo's own text (the name, the long name at
// column 60), and a typed character equal to the one under it counts.
TEST_F(PrefixTest, OnlyTypedColumnsRun) {
  const std::string hostile = "a;touch PWNED3;.txt";
  dir.make_file(hostile);
  dir.make_file("photo.jpg");
  dir.make_file("README.TXT");
  list(dir.path());
  const std::string here = current_dir;
  struct {
    const char* name;
    bool insert;
    const char* typed;
    int delete_at;  // column of one DELETE afterwards, 0 for none
    std::string runs;
  } cases[] = {
      {"a;touch PWNED3;.txt", true, "echo", 0, "echo " + here + hostile},
      {"a;touch PWNED3;.txt", false, "ls", 75, "ls " + here + hostile},
      {"photo.jpg", false, "echo / backup", 0, "echo " + here + "photo.jpg backup"},
      {"README.TXT", false, "echo / A:\\SAVE\\", 0, "echo " + here + "README.TXT A:\\SAVE\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    rebuild_lines();
    vp->forget_commands();
    insert_mode = c.insert ? 1 : 0;
    cursor_row = FIRST_FILE_ROW + listed_index(c.name);
    cursor_col = 1;
    for (const char* p = c.typed; *p != '\0'; ++p) type_char(*p);
    if (c.delete_at != 0) {
      cursor_col = c.delete_at;
      DELETE();
    }
    process_prefix_commands();
    ASSERT_EQ(vp->commands_run.size(), 1u);
    EXPECT_EQ(ran()[0], c.runs);
    EXPECT_STREQ(last_prefix, c.typed);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("PWNED3")));
}

TEST_F(PrefixTest, LinesWithoutACommandRunNothing) {
  dir.make_file("README.TXT");
  dir.make_dir("sub");
  dir.make_file("sub/inner");
  list(dir.path() + "/sub");
  int file = listed_index("inner");
  int parent = listed_index("..");
  const std::string fresh = fresh_line(file);

  // The name changed, the Cmd field blank: passed over, the change stays.
  type_over(file, 11, "XYZ");
  std::string renamed = shown(file);
  process_prefix_commands();
  EXPECT_EQ(shown(file), renamed);
  EXPECT_EQ(area_dirty, 0);

  // A typed command blanked out again.
  rebuild_lines();
  type_over(file, 1, "rm");
  type_over(file, 1, "  ");
  process_prefix_commands();
  EXPECT_EQ(shown(file), fresh);

  // The line pulled left over the Cmd field still equals its fresh form.
  rebuild_lines();
  std::memmove(line_table[file], line_table[file] + 10, std::strlen(line_table[file]) - 9);
  process_prefix_commands();
  EXPECT_EQ(shown(file), fresh);
  EXPECT_EQ(area_dirty, 1);

  // The run mark, and commands on the parent line and on a vanished entry.
  rebuild_lines();
  type_over(file, 1, "*");
  type_over(parent, 1, "rm -rf");
  process_prefix_commands();
  EXPECT_EQ(shown(file), "*" + fresh.substr(1));
  EXPECT_EQ(shown(parent), fresh_line(parent));

  rebuild_lines();
  file_table[file].size = VANISHED_SIZE;
  type_over(file, 1, "rm");
  process_prefix_commands();
  EXPECT_EQ(shown(file), fresh_line(file));

  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.file("sub/inner")));
}

TEST_F(PrefixTest, RepeatsAndRecallsTheLastCommand) {
  dir.make_file("README.TXT");
  list(dir.path());
  int i = listed_index("README.TXT");

  // "?" with nothing to recall only rebuilds the line.
  type_over(i, 1, "?");
  process_prefix_commands();
  EXPECT_EQ(shown(i), fresh_line(i));
  EXPECT_TRUE(vp->commands_run.empty());

  // "=" before any command ran: nothing to repeat, so nothing runs (not
  // the file itself), and the line is rebuilt.
  type_over(i, 1, "=");
  process_prefix_commands();
  EXPECT_EQ(shown(i), fresh_line(i));
  EXPECT_TRUE(vp->commands_run.empty());

  rebuild_lines();
  type_over(i, 1, "echo /N");
  process_prefix_commands();
  EXPECT_STREQ(last_prefix, "echo /N");

  rebuild_lines();
  type_over(i, 1, "=");
  process_prefix_commands();
  ASSERT_EQ(vp->commands_run.size(), 2u);
  EXPECT_EQ(ran()[1], "echo README.");
  EXPECT_STREQ(last_prefix, "echo /N");

  // "?" puts the text back on the line to be edited; nothing runs.
  rebuild_lines();
  type_over(i, 1, "?");
  process_prefix_commands();
  EXPECT_EQ(shown(i), "echo /N" + fresh_line(i).substr(7));
  EXPECT_EQ(vp->commands_run.size(), 2u);
}

TEST_F(PrefixTest, ThreeLinesInOneExecute) {
  const char* names[] = {"a", "b", "c"};
  for (const char* name : names) dir.make_file(name);
  list(dir.path());
  drop_parent();
  for (const char* name : names) type_over(listed_index(name), 1, "echo");
  vp->type_bytes("x");  // the key that ends the pause
  int clears_before = vp->plain_clears;
  EXECUTE();
  ASSERT_EQ(vp->commands_run.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ran()[static_cast<size_t>(i)],
              std::string("echo ") + current_dir + file_table[i].name);
    EXPECT_EQ(line_table[i][0], '*') << i;
  }
  EXPECT_EQ(vp->plain_clears - clears_before, 1);
  // The pause prompt comes once, after the three echo lines; the key was read.
  ASSERT_NE(vp->plain.find("Press any key"), std::string::npos);
  EXPECT_EQ(vp->plain.find("Press any key"), vp->plain.rfind("Press any key"));
  EXPECT_GT(vp->plain.find("Press any key"), vp->plain.rfind(">>> "));
  EXPECT_THROW(vp->read_byte(-1), NoMoreInput);
}

// Ctrl-C stops the batch: a command it ended, or one that reached Zenlo
// between two commands. A command that takes the interrupt itself and
// exits 0 is no stop. The lines that ran have their run mark; the others
// keep their commands.
TEST_F(PrefixTest, AnInterruptStopsTheBatch) {
  struct {
    const char* what;
    std::string first;  // the command of line a
    size_t break_after_command;
    int lines_run;
  } cases[] = {
      {"killed by SIGINT", "kill -INT $$; touch /N.ran", 0, 1},
      {"SIGINT taken by the command",
       "sh -c 'trap \"exit 0\" INT; kill -INT $$; exit 1' && touch /N.ran", 0, 3},
      {"a break between commands", "touch /N.ran", 1, 1},
  };
  const std::string rest = "touch /N.ran";
  for (int int2e : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (int2e ? ", INT2E ON" : ", INT2E OFF"));
      TempDir files;
      for (const char* name : {"a", "b", "c"}) files.make_file(name);
      list(files.path());
      drop_parent();
      int2e_on = int2e;
      vp->forget_commands();
      vp->break_after_command = c.break_after_command;
      type_over(0, 1, c.first);
      type_over(1, 1, rest);
      type_over(2, 1, rest);
      process_prefix_commands();
      EXPECT_EQ(vp->commands_run.size(), static_cast<size_t>(c.lines_run));
      // Line i is file_table[i]; its mark is "<name>..ran" (/N ends in a dot).
      const bool first_went_on = c.lines_run > 1 || c.break_after_command > 0;
      for (int i = 0; i < 3; ++i) {
        const bool ran_line = i < c.lines_run;
        const std::string mark = files.file(std::string(file_table[i].name) + "..ran");
        EXPECT_EQ(std::filesystem::exists(mark), ran_line && (i > 0 || first_went_on)) << i;
        if (ran_line) {
          EXPECT_EQ(line_table[i][0], '*') << i;
        } else {
          EXPECT_EQ(shown(i).substr(0, rest.size()), rest) << i;
        }
      }
      // The break that stopped the batch is taken; none is left over.
      EXPECT_FALSE(vp->take_break_request());
    }
  }
}

TEST_F(PrefixTest, OnlyTheShownLinesUnlessGlobal) {
  use_screen(8);  // file rows 3 to 6
  init_defaults();
  for (char c = 'a'; c <= 'h'; ++c) dir.make_file(std::string(1, c));
  list(dir.path());
  drop_parent();
  ASSERT_EQ(last_listed_row, 6);
  top_line = 1;
  type_over(0, 1, "echo");
  type_over(4, 1, "echo");
  type_over(5, 1, "echo");
  process_prefix_commands();
  ASSERT_EQ(vp->commands_run.size(), 1u);
  EXPECT_EQ(ran()[0], std::string("echo ") + current_dir + file_table[4].name);
  EXPECT_EQ(line_table[5][0], 'e');  // scrolled away: kept for later

  global_on = 1;
  process_prefix_commands();
  ASSERT_EQ(vp->commands_run.size(), 3u);
  EXPECT_EQ(ran()[1], std::string("echo ") + current_dir + file_table[0].name);
  EXPECT_EQ(line_table[4][0], '*');
  EXPECT_EQ(line_table[5][0], '*');
}

TEST_F(PrefixTest, ADeletedFileShowsAsVanished) {
  dir.make_file("doomed", 100);
  dir.make_file("kept", 10);
  list(dir.path());
  uint64_t before = total_size;
  int i = listed_index("doomed");
  type_over(i, 1, "rm");
  process_prefix_commands();
  EXPECT_FALSE(std::filesystem::exists(dir.file("doomed")));
  EXPECT_EQ(file_table[i].size, VANISHED_SIZE);
  EXPECT_EQ(total_size, before - 100);
  EXPECT_EQ(line_table[i][0], '*');
  EXPECT_NE(shown(i).find("Discarded, Renamed or Relocated"), std::string::npos);
}

// --- Hostile names: each command must reach exactly its own file.

class HostileNameTest : public PrefixTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void run_on(const std::string& name, const std::string& command, int slashoption) {
    slashoption_on = slashoption;
    rebuild_lines();
    type_over(listed_index(name), 1, command);
    process_prefix_commands();
  }
};

TEST_P(HostileNameTest, CopiesExactlyThatFile) {
  const std::string name = GetParam();
  TempDir dest;
  ASSERT_LT(dest.path().size(), 60u);  // the command must fit on the line
  write_file(dir.file(name), "target\n");
  write_file(dir.file("other"), "decoy\n");
  list(dir.path());

  // Into another directory (no codes, so the path stays as typed).
  run_on(name, "cp / " + dest.path(), 0);
  EXPECT_EQ(names_in(dest.path()), std::set<std::string>{name});
  EXPECT_EQ(read_file(dest.file(name)), "target\n");

  // Beside itself, built from the name part and the extension.
  run_on(name, "cp / \"/NE\"bak", 1);
  std::string copy = name + (name.find('.') == std::string::npos ? ".bak" : "bak");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{name, "other", copy}));
  EXPECT_EQ(read_file(dir.file(copy)), "target\n");
  EXPECT_EQ(read_file(dir.file("other")), "decoy\n");
  EXPECT_EQ(vp->commands_run.size(), 2u);
}

// Every way of typing a command onto the line, through the editing keys,
// with INT2E OFF and ON: the command reaches exactly its own file, and
// nothing else appears or changes.
TEST_P(HostileNameTest, EveryTypedFormReachesOnlyItsFile) {
  const std::string name = GetParam();
  // /N/E of a name without a dot is the name and a dot: a file that is not
  // there, so nothing may be copied at all.
  const bool dotted = name.find('.') != std::string::npos;
  const std::string copy = dotted ? name : name + ".";
  struct Form {
    const char* what;
    bool insert;
    const char* typed;
    int delete_at;  // column of one DELETE afterwards, 0 for none
    std::string copied;
  } forms[] = {
      {"insert mode", true, "cp / dest/", 0, name},
      {"DELETE far right", false, "cp / dest/", 75, name},
      {"single quotes", false, "cp '/' dest/", 0, name},
      {"double quotes", false, "cp \"/\" dest/", 0, name},
      {"backslash", false, "cp / dest\\/", 0, name},
      {"codes behind a path", false, "cp / dest/\"/NE\"", 0, copy},
      {"codes in quotes", false, "cp /D'/NE' dest/", 0, dotted ? name : ""},
      {"a path beside", false, "cp / dest/ 2>/dev/null", 0, name},
  };
  for (int resident : {0, 1}) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(form.what) + (resident ? ", INT2E ON" : ", INT2E OFF"));
      TempDir here;
      write_file(here.file(name), "target\n");
      write_file(here.file("other"), "decoy\n");
      ASSERT_EQ(mkdir(here.file("dest").c_str(), 0700), 0);
      list(here.path());
      int2e_on = resident;
      slashoption_on = 1;
      vp->forget_commands();
      insert_mode = form.insert ? 1 : 0;
      cursor_row = FIRST_FILE_ROW + listed_index(name) - top_line;
      cursor_col = 1;
      for (const char* p = form.typed; *p != '\0'; ++p) type_char(static_cast<unsigned char>(*p));
      if (form.delete_at != 0) {
        cursor_col = form.delete_at;
        DELETE();
      }
      process_prefix_commands();
      EXPECT_EQ(vp->commands_run.size(), 1u);
      std::set<std::string> copied;
      if (!form.copied.empty()) copied.insert(form.copied);
      EXPECT_EQ(names_in(here.file("dest")), copied) << vp->plain;
      if (!form.copied.empty()) {
        EXPECT_EQ(read_file(here.file("dest/" + form.copied)), "target\n");
      }
      EXPECT_EQ(names_in(here.path()), (std::set<std::string>{name, "other", "dest"}));
      EXPECT_EQ(read_file(here.file("other")), "decoy\n");
      vp->plain.clear();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest,
                         ::testing::Values("my file", "it's", "say \"hi\"", "$(touch PWNED)",
                                           "`touch PWNED`", "a;touch PWNED", "a&touch PWNED",
                                           "a|touch PWNED", "*", "-rf", "-n.-e", "line\nbreak",
                                           "esc\x1b[31m",
                                           "Gr\xc3\xbc\xc3\x9f"
                                           "e.txt",
                                           "bad\xff\xfe", "report 1.final draft", "~user",
                                           "a;touch PWNED;.txt", "q'\"`$(touch PWNED)`\\"));

// --- EXEC and EXEC/ZENLO.

class ExecTest : public PrefixTest {
 protected:
  void bind(KeyFunction function, const char* argument) {
    current_key = SPARE_KEY;
    std::free(key_bindings[SPARE_KEY].argument);
    key_bindings[SPARE_KEY] = KeyBinding{function, strdup(argument)};
  }
  // Puts the cursor on the row of entry index.
  void point_at(int index) { cursor_row = FIRST_FILE_ROW + index - top_line; }
};

TEST_F(ExecTest, RunsTheArgumentOnTheLine) {
  dir.make_file("README.TXT");
  dir.make_dir("SUBDIR");
  list(dir.path());
  std::string listed = current_dir;
  for (KeyFunction function : {EXEC, EXEC_ZENLO}) {
    vp->forget_commands();
    bind(function, "echo /N");
    point_at(listed_index("README.TXT"));
    vp->type_bytes("x");
    function();
    ASSERT_EQ(vp->commands_run.size(), 1u);
    EXPECT_EQ(ran()[0], "echo README.");
    EXPECT_EQ(current_dir, listed);
  }

  // EXEC on a directory runs its command like on a file.
  vp->forget_commands();
  bind(EXEC, "echo");
  point_at(listed_index("SUBDIR"));
  vp->type_bytes("x");
  EXEC();
  ASSERT_EQ(vp->commands_run.size(), 1u);
  EXPECT_EQ(ran()[0], "echo " + listed + "SUBDIR");
}

TEST_F(ExecTest, DoesNothingWithoutAnEntry) {
  dir.make_file("README.TXT");
  dir.make_dir("sub");
  dir.make_file("sub/inner");
  list(dir.path() + "/sub");
  int parent = listed_index("..");
  int file = listed_index("inner");
  auto all_lines = [] {
    std::vector<std::string> lines;
    for (int i = 0; i < file_count; ++i) lines.emplace_back(line_table[i]);
    return lines;
  };
  const std::vector<std::string> before = all_lines();
  for (KeyFunction function : {EXEC, EXEC_ZENLO}) {
    bind(function, "rm");
    cursor_row = command_row;
    function();
    cursor_row = FIRST_FILE_ROW + file_count;
    function();
    file_table[file].size = VANISHED_SIZE;
    point_at(file);
    function();
    file_table[file].size = 0;
  }
  EXPECT_EQ(all_lines(), before);

  // EXEC on ".." writes the text, and the prefix commands drop it again.
  bind(EXEC, "rm -rf");
  point_at(parent);
  EXEC();
  EXPECT_EQ(shown(parent), before[static_cast<size_t>(parent)]);
  EXPECT_TRUE(vp->commands_run.empty());
}

// With INT2E ON the shell started in the first directory; after EXEC/ZENLO
// a relative name must still mean the file of the directory now listed.
TEST_F(ExecTest, TheResidentShellFollowsTheListedDirectory) {
  write_file(dir.file("same.txt"), "outer\n");
  dir.make_dir("sub");
  write_file(dir.file("sub/same.txt"), "inner\n");
  list(dir.path());
  int2e_on = 1;
  type_over(listed_index("same.txt"), 1, "cat");
  process_prefix_commands();
  bind(EXEC_ZENLO, "rm");
  point_at(listed_index("sub"));
  EXEC_ZENLO();
  type_over(listed_index("same.txt"), 1, "rm /NE");
  process_prefix_commands();
  EXPECT_TRUE(std::filesystem::exists(dir.file("same.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("sub/same.txt")));
  EXPECT_EQ(vp->commands_resident, (std::vector<bool>{true, true}));
}

TEST_F(ExecTest, EntersDirectories) {
  dir.make_dir("SUBDIR");
  dir.make_dir("SUB.DIR");
  dir.make_dir("my dir");
  dir.make_dir("back\\slash");
  dir.make_dir("c:d");
  dir.make_file("SUBDIR/one");
  const std::string top = std::filesystem::canonical(dir.path()).string() + "/";
  struct {
    const char* name;
    std::string now_in;
  } cases[] = {
      {"SUBDIR", top + "SUBDIR/"},
      {"SUB.DIR", top + "SUB.DIR/"},
      {"my dir", top + "my dir/"},
      // A listed name is entered as it is: no backslash or colon in it
      // is read as a separator or a drive.
      {"back\\slash", top + "back\\slash/"},
      {"c:d", top + "c:d/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list(dir.path());
    bind(EXEC_ZENLO, "rm");
    point_at(listed_index(c.name));
    EXEC_ZENLO();
    EXPECT_EQ(current_dir, c.now_in);
    EXPECT_STREQ(file_pattern, "*");  // kept
    EXPECT_EQ(cursor_row, command_row);

    // ".." goes back up.
    point_at(listed_index(".."));
    EXEC_ZENLO();
    EXPECT_EQ(current_dir, top);
  }
  EXPECT_TRUE(vp->commands_run.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.file("SUBDIR/one")));
}

TEST_F(ExecTest, LongTextsStayInsideTheirBuffers) {
  dir.make_file("README.TXT");
  dir.make_dir("SUBDIR");
  list(dir.path());

  // An argument longer than the line is cut at its 80 characters.
  bind(EXEC, std::string(100, 'x').c_str());
  point_at(listed_index("README.TXT"));
  vp->type_bytes("x");
  EXEC();
  ASSERT_EQ(vp->commands_run.size(), 1u);
  EXPECT_EQ(ran()[0], std::string(80, 'x') + " " + current_dir + "README.TXT");
  EXPECT_EQ(std::strlen(last_prefix), 80u);
}
