/*
 * Checks the DEF and QUERY commands, which bind keys to functions and list the bindings. Texts go
 * through def() and query() to define_key and query_bindings as writable copies. The outcome is
 * read back from the global key_bindings table, indexed by key code, and from vp->plain, the
 * output that error_shown() and listed_keys() take apart. SetUp loads the default bindings, so a
 * test starts from a known table, and bindings made within a test add up until init_defaults is
 * called again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "commands/def_query.h"
#include "commands/interpreter.h"
#include "commands/key_functions.h"
#include "core/globals.h"
#include "startup.h"
#include "support/zenlo_fixture.h"
#include "textutil/strings.h"

namespace {

// Compared byte for byte, leading newlines included; listed_keys() accepts output only when this
// stands at its very start.
const char HEADING[] = "\n\nKey        Functions       Args\n-----------------------------------\n";

// Looks a name up in the function table. An unknown name fails the test but still returns nullptr,
// so key_functions is not indexed with a negative number.
KeyFunction function_named(const char* name) {
  int index = key_function_index(name);
  EXPECT_GE(index, 0) << name;
  return index < 0 ? nullptr : key_functions[index].function;
}

class DefQueryTest : public ZenloTest {
 protected:
  void SetUp() override {
    ZenloTest::SetUp();
    init_defaults();
  }

  // The rest of a line as the interpreter hands it over: from the blank
  // that ends the command word.
  static void def(const std::string& rest) {
    std::string buffer = rest;
    define_key(buffer.data());
  }
  void query(const std::string& rest) {
    // Earlier output has to go first: listed_keys() and the exact comparisons expect the heading
    // at offset 0.
    vp->plain.clear();
    std::string buffer = rest;
    query_bindings(buffer.data());
  }

  // Returns the text between the opening Error: " and the closing quote at a line end, or an empty
  // string when no error was written, so a caller can compare with "" to ask for silence. The 8
  // skipped characters are the length of the opening mark itself.
  std::string error_shown() const {
    std::string::size_type start = vp->plain.find("Error: \"");
    if (start == std::string::npos) return "";
    start += 8;
    std::string::size_type end = vp->plain.find("\"\n", start);
    return vp->plain.substr(start, end - start);
  }

  // The key names of the listing, in order; empty when the heading is missing.
  std::vector<std::string> listed_keys() const {
    std::vector<std::string> keys;
    if (vp->plain.rfind(HEADING, 0) != 0) return keys;
    std::istringstream lines(vp->plain.substr(std::strlen(HEADING)));
    std::string line;
    while (std::getline(lines, line)) {
      // Error output can stand among the rows; a line that begins with the bell belongs to it and
      // names no key.
      if (line.empty() || line[0] == '\a') continue;
      keys.push_back(line.substr(0, line.find(' ')));
    }
    return keys;
  }
};

// One DEF that must succeed: the text after the command word, the key code it must reach and the
// binding expected there.
struct DefCase {
  const char* rest;
  KeyCode key;
  const char* function;  // bound function name, nullptr for unbound
  const char* argument;  // nullptr for none
};

TEST_F(DefQueryTest, DefBindsKeysByNameOrNumber) {
  // The codes 1 and 511 are the ends of the accepted range; 0 and 512 are refused in the next
  // test. Blanks around an argument go while those inside stay, so "xedit  /  " is kept as "xedit
  // /". TOP takes no argument, so "now" is dropped.
  const DefCase cases[] = {
      {" f5 sname", 319, "SNAME", nullptr},
      {" 319 SNAME", 319, "SNAME", nullptr},
      {" F5 NULL", 319, nullptr, nullptr},
      {" enter null", 13, nullptr, nullptr},
      {" S_F10 EXEC print /", 349, "EXEC", "print /"},
      {" F9 CMND  sname  ", 323, "CMND", "sname"},
      {" F9 cmnd Sort By Name", 323, "CMND", "Sort By Name"},
      {" f9 exec/zenlo xedit  /  ", 323, "EXEC/ZENLO", "xedit  /"},
      {" F9 TOP now", 323, "TOP", nullptr},
      {" 65 TOP", 65, "TOP", nullptr},
      {" 1 TOP", 1, "TOP", nullptr},
      {" 511 TOP", 511, "TOP", nullptr},
      {" +65 TOP", 65, "TOP", nullptr},
      {" C_H TOP", 8, "TOP", nullptr},
      {" a_[ stype", 282, "STYPE", nullptr},
      {"   F2    REFRESH   ", 316, "REFRESH", nullptr},
  };
  for (const DefCase& c : cases) {
    SCOPED_TRACE(std::string("DEF") + c.rest);
    // Starting over from the defaults keeps one case's F5 or F9 binding from passing for the
    // result of the next.
    init_defaults();
    vp->plain.clear();
    def(c.rest);
    EXPECT_EQ(vp->plain, "");
    const KeyBinding& binding = key_bindings[c.key];
    EXPECT_EQ(binding.function, c.function ? function_named(c.function) : nullptr);
    if (c.argument == nullptr) {
      EXPECT_EQ(binding.argument, nullptr);
    } else {
      ASSERT_NE(binding.argument, nullptr);
      EXPECT_STREQ(binding.argument, c.argument);
    }
  }
}

struct RefusedCase {
  std::string rest;
  std::string message;
};

TEST_F(DefQueryTest, RefusedDefChangesNoBinding) {
  const std::string usage = "DEF key command,   ie:  DEF A_[ sortsize";
  // The messages repeat the refused word in upper case and in full, even at 300 characters, with a
  // question mark for each control or non-ASCII byte. A number must be the whole word, so 3A and
  // 3.0 fail. The escaped question marks in the last case keep the compiler from reading a
  // trigraph.
  const RefusedCase cases[] = {
      {"", usage},
      {"   ", usage},
      {" F5", usage},
      {" 0 TOP", "'0' is not a valid key."},
      {" 512 TOP", "'512' is not a valid key."},
      {" -1 TOP", "'-1' is not a valid key."},
      {" 3A TOP", "'3A' is not a valid key."},
      {" 3.0 TOP", "'3.0' is not a valid key."},
      {" + TOP", "'+' is not a valid key."},
      {" q TOP", "'Q' is not a valid key."},
      {" F5 nothing", "'NOTHING' is not a valid command."},
      {" A_[ sortsize", "'SORTSIZE' is not a valid command."},
      {" bad worse", "'BAD' is not a valid key."},
      {" " + std::string(300, 'k') + " TOP", "'" + std::string(300, 'K') + "' is not a valid key."},
      {" F5 " + std::string(300, 'f'), "'" + std::string(300, 'F') + "' is not a valid command."},
      {" \x1b[31m TOP", "'?[31M' is not a valid key."},
      {" F5 \x01\xc3", "'\?\?' is not a valid command."},
  };
  // Gives S_F1 (code 340) an argument, so the comparison below covers a binding that owns text and
  // not only plain functions.
  def(" S_F1 CMND kept");
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE("DEF" + c.rest);
    // The copy is shallow: it holds the argument pointers, not the texts. Equal pointers
    // afterwards mean that the refused DEF did not swap a binding's text for another; the check
    // after the loop covers the text itself.
    std::vector<KeyBinding> before(key_bindings, key_bindings + KEY_CODES);
    vp->plain.clear();
    def(c.rest);
    EXPECT_EQ(error_shown(), c.message);
    for (int code = 0; code < KEY_CODES; ++code) {
      EXPECT_EQ(key_bindings[code].function, before[code].function) << code;
      EXPECT_EQ(key_bindings[code].argument, before[code].argument) << code;
    }
  }
  EXPECT_STREQ(key_bindings[340].argument, "kept");
}

// Here the key and the function are both good and only the command text is missing. Unlike a
// refused DEF, this one does change the table: the former binding is gone.
TEST_F(DefQueryTest, DefWithoutCommandTextLeavesKeyUnbound) {
  const std::string help =
      std::string("DEF key CMND|EXEC[/ZENLO] command,  ie  DEF S_F10 EXEC print / (up") +
      std::string(20, ' ') + std::string(5, '\t') + "DEF F10 EXEC/ZENLO xedit";
  EXPECT_EQ(std::string(DEF_HELP_TEXT), help);
  for (const char* rest : {" F9 CMND", " F9 EXEC    ", " F9 exec/zenlo", " F5 CMND"}) {
    SCOPED_TRACE(std::string("DEF") + rest);
    // Both keys get a binding first; otherwise F9, which has none by default, would look unbound
    // whatever the DEF did.
    def(" F9 CMND former text");
    def(" F5 CMND former text");
    vp->plain.clear();
    def(rest);
    EXPECT_EQ(error_shown(), help);
    const KeyBinding& binding = key_bindings[std::strstr(rest, "F5") ? 319 : 323];
    EXPECT_EQ(binding.function, nullptr);
    EXPECT_EQ(binding.argument, nullptr);
  }
}

// A prefix command is at most a line of 80 cells: an EXEC text longer than
// that would run cut short, so the key is left unbound. CMND runs its text
// as a command line, which holds more.
TEST_F(DefQueryTest, ExecTextLongerThanALineLeavesKeyUnbound) {
  const std::string too_long =
      "An EXEC text can be at most 80 characters long: the key is left unbound.";
  // Two EXEC cases stand at 81 characters, one past the limit, and one at 80, the longest that
  // binds. The 95 characters after CMND show that the limit is not applied to it.
  struct {
    std::string rest;
    bool bound;
  } cases[] = {
      {" F9 EXEC " + std::string(81, 'x'), false},
      {" F9 EXEC/ZENLO " + std::string(81, 'x'), false},
      {" F9 EXEC " + std::string(80, 'x'), true},
      {" F9 CMND " + std::string(95, 'x'), true},
  };
  for (const auto& c : cases) {
    // The texts are long runs of x, so the length names the case: 90, 96, 89 and 104.
    SCOPED_TRACE(c.rest.size());
    def(" F9 CMND former text");
    vp->plain.clear();
    def(c.rest);
    EXPECT_EQ(error_shown(), c.bound ? "" : too_long);
    EXPECT_EQ(key_bindings[323].function != nullptr, c.bound);
    EXPECT_EQ(key_bindings[323].argument != nullptr, c.bound);
  }
}

TEST_F(DefQueryTest, ArgumentTextIsTheBindingsOwnAndReplacedOnEveryDef) {
  std::string line = " F9 CMND first";
  // Called directly rather than through def(), whose buffer is gone on return: this one stays
  // alive and can be overwritten while the binding is in use.
  define_key(line.data());
  line.assign(line.size(), 'x');  // the command line is reused for the next command
  ASSERT_NE(key_bindings[323].argument, nullptr);
  EXPECT_STREQ(key_bindings[323].argument, "first");

  // Each rebinding releases the former text; ASan reports a leak or a
  // double release.
  def(" F9 EXEC second");
  EXPECT_STREQ(key_bindings[323].argument, "second");
  def(" F9 CMND third");
  EXPECT_STREQ(key_bindings[323].argument, "third");
  def(" F9 TOP now");
  EXPECT_EQ(key_bindings[323].argument, nullptr);
  def(" F9 CMND fourth");
  def(" F9 NULL");
  EXPECT_EQ(key_bindings[323].argument, nullptr);
  def(" F9 CMND fifth");
  // 323 is the code of F9, so this replaces the text bound just above under the key's name.
  def(" 323 CMND sixth");
  EXPECT_STREQ(key_bindings[323].argument, "sixth");
}

TEST_F(DefQueryTest, QueryListsDefaultsInCodeOrder) {
  query("");
  // The order is that of the key codes, not of the alphabet: ENTER is 13, F2 is 316 and F5 is 319.
  const std::vector<std::string> defaults = {
      "BKSP", "TAB",  "C_J",  "ENTER",  "ESCAPE", "S_TAB", "F2",     "F3",    "F4",
      "F5",   "F6",   "F7",   "F8",     "HOME",   "UP",    "PGUP",   "LEFT",  "RIGHT",
      "END",  "DOWN", "PGDN", "INSERT", "DEL",    "C_END", "C_PGDN", "C_PGUP"};
  EXPECT_EQ(listed_keys(), defaults);
  // The key column is 11 cells wide and the function column 16, so a row without an argument still
  // ends in blanks.
  EXPECT_NE(vp->plain.find("\nBKSP       BACKSPACE       \n"), std::string::npos) << vp->plain;
  EXPECT_NE(vp->plain.find("\nC_PGUP     TOP             \n"), std::string::npos) << vp->plain;
  EXPECT_EQ(screen_dirty, 1);
  EXPECT_EQ(pause_pending, 1);
}

TEST_F(DefQueryTest, QueryWritesColumnsAndArgument) {
  def(" S_F10 EXEC print /");
  query(" s_f10");
  EXPECT_EQ(vp->plain, std::string(HEADING) + "S_F10      EXEC            print /\n");
  query(" F4");
  EXPECT_EQ(vp->plain, std::string(HEADING) + "F4         SDATE           \n");
  query(" nothing*");
  EXPECT_EQ(vp->plain, HEADING);
}

// Rows are made from the stored code and function, not from the words typed: STIME comes back as
// SDATE, C_H as BKSP and C_M as ENTER. A key without a name, such as 65, shows as a star and its
// number.
TEST_F(DefQueryTest, QueryShowsFirstNamesOfKeysAndFunctions) {
  def(" F9 STIME");
  def(" F10 STYPE");
  def(" C_H TOP");
  def(" C_M exec/zenlo xedit");
  def(" 65 TOP");
  query("");
  for (const char* line :
       {"\nF9         SDATE           \n", "\nF10        SEXT            \n",
        "\nBKSP       TOP             \n", "\nENTER      EXEC/ZENLO      xedit\n",
        "\n*65        TOP             \n"}) {
    EXPECT_NE(vp->plain.find(line), std::string::npos) << line << "\nin:\n" << vp->plain;
  }
}

struct PatternCase {
  const char* rest;
  std::vector<std::string> keys;
};

TEST_F(DefQueryTest, QueryPatternMatchesKeyNames) {
  def(" A_X TOP");
  def(" 65 TOP");
  // The & joins two patterns, and words after the first are ignored. The key 65 has no name to
  // match, so *6* finds F6 alone.
  const PatternCase cases[] = {
      {" f*", {"F2", "F3", "F4", "F5", "F6", "F7", "F8"}},
      {" A_*", {"A_X"}},
      {" *6*", {"F6"}},
      {" c_p*", {"C_PGDN", "C_PGUP"}},
      {" f2&f3", {"F2", "F3"}},
      {" F* trailing words", {"F2", "F3", "F4", "F5", "F6", "F7", "F8"}},
      {" zzz", {}},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(std::string("QUERY") + c.rest);
    query(c.rest);
    EXPECT_EQ(listed_keys(), c.keys);
  }
  query(" *");
  std::vector<std::string> all = listed_keys();
  // The 26 defaults plus A_X and 65. The lone star does list the nameless key, in its place by
  // code right after ESCAPE.
  ASSERT_EQ(all.size(), 28u);
  EXPECT_EQ(all[4], "ESCAPE");
  EXPECT_EQ(all[5], "*65");
}

TEST_F(DefQueryTest, QueryShowsOutsideTextSafely) {
  // The string is split after \x07 because the d of "done" is a hex digit and would be read as
  // part of the escape.
  def(" F9 CMND echo \x1b[2J\x07"
      "done");
  ASSERT_NE(key_bindings[323].argument, nullptr);
  EXPECT_STREQ(key_bindings[323].argument,
               "echo \x1b[2J\x07"
               "done");  // the command keeps its bytes
  query(" F9");
  EXPECT_EQ(vp->plain, std::string(HEADING) + "F9         CMND            echo ?[2J?done\n");
}

// Runs whole command lines, to show that the interpreter finds both commands in either case and
// hands on the rest of the line.
TEST_F(DefQueryTest, CommandLinesReachDefAndQuery) {
  for (const char* line : {"def f5 sname", "DEF F9 CMND  sname  ", "DEF 65 TOP"}) {
    copy_text(command_line, line, COMMAND_LINE_SIZE);
    execute_command();
  }
  EXPECT_EQ(key_bindings[319].function, function_named("SNAME"));
  ASSERT_NE(key_bindings[323].argument, nullptr);
  EXPECT_STREQ(key_bindings[323].argument, "sname");
  EXPECT_EQ(vp->plain, "");

  copy_text(command_line, "query f*", COMMAND_LINE_SIZE);
  execute_command();
  const std::vector<std::string> keys = {"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"};
  EXPECT_EQ(listed_keys(), keys);
  EXPECT_NE(vp->plain.find("\nF9         CMND            sname\n"), std::string::npos) << vp->plain;
}

void not_a_key_function() {}

TEST_F(DefQueryTest, QueryReportsFunctionMissingFromTable) {
  // Put into the table directly, since DEF accepts only functions that have a name. 324 is the
  // code of F10.
  key_bindings[324].function = not_a_key_function;
  query(" F10");
  EXPECT_EQ(error_shown(), "Oooops an internal error.");
  EXPECT_NE(vp->plain.find("\nF10        NULL            \n"), std::string::npos) << vp->plain;
  key_bindings[324].function = nullptr;
}

}  // namespace
