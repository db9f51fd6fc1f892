/*
 * Tests the text helpers: padding, word splitting, case and trimming, line numbers, bounded
 * copies, listed names, wildcard and selection matching, and the replacement of control
 * characters. Most tests walk a table and name the failing input, so one run shows every row that
 * is wrong. Functions that edit in place, or take a writable string, get the case copied into a
 * local buffer. The wildcard matcher is checked twice: against a table of results, and against
 * reference_match, a plain recursive search, over all short names and patterns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "textutil/display_text.h"
#include "textutil/listed_name.h"
#include "textutil/matching.h"
#include "textutil/strings.h"

namespace {

// The result has exactly width characters, whether the text was shorter, longer or already right;
// width 0 empties it.
TEST(PadRight, PadsOrCuts) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"ABC", 5, "ABC  "}, {"ABCDEF", 3, "ABC"}, {"", 0, ""},
      {"ABC", 3, "ABC"},   {"", 4, "    "},      {"AB", 0, ""},
  };
  for (const Case& c : cases) {
    // Padding happens in place, so the buffer must hold the wider of text and width, plus the
    // ending null.
    char buffer[16];
    strcpy(buffer, c.text);
    pad_right(buffer, c.width);
    EXPECT_STREQ(buffer, c.expected) << c.text << " to " << c.width;
  }
}

TEST(NextWord, TakesBlankDelimitedWordsAndLeavesTheCursorOnTheBlank) {
  const char* text = "  COLOR  status white";
  const char* cursor = text;
  char word[16];
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "COLOR");
  // Two leading blanks and five letters: the cursor stands on the blank after the word, not beyond
  // it. The next call skips that blank.
  EXPECT_EQ(cursor, text + 7);
  EXPECT_EQ(*cursor, ' ');
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "status");
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "white");
  EXPECT_EQ(*cursor, '\0');
  // At the end a further call gives an empty word and does not move, so a caller can loop until
  // the word is empty.
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "");
  EXPECT_EQ(*cursor, '\0');
}

TEST(NextWord, BlanksOnlyGiveTheEmptyWordAndTabsBelongToWords) {
  char text[] = "    ";
  char* cursor = text;
  // The old content shows that the word is emptied even when only blanks are found.
  char word[8] = "junk";
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "");
  EXPECT_EQ(cursor, text + 4);

  // Only the blank separates words; the tab stays inside "a\tb".
  char tabbed[] = " a\tb c";
  cursor = tabbed;
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "a\tb");
}

TEST(NextWord, ALongWordIsCutButTheCursorPassesAllOfIt) {
  const char* text = "ABCDEFGHIJ NEXT";
  const char* cursor = text;
  char word[5];
  // Filled so that a missing ending null would show up as extra x's instead of passing by luck.
  memset(word, 'x', sizeof word);
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "ABCD");
  // The word keeps four of the ten letters, but the cursor passes all ten. Otherwise the next call
  // would return the cut-off rest "EFGHIJ" as a word of its own.
  EXPECT_EQ(cursor, text + 10);
  next_word(&cursor, word, sizeof word);
  EXPECT_STREQ(word, "NEXT");
}

TEST(InPlaceEdits, TrimAndCase) {
  // Trimming takes blanks only: in "\tA \t" the tabs stay, and so does the blank, which is not at
  // an end. The characters @ [ { lie right beside the letters in ASCII and catch a range that is
  // off by one. Bytes above 0x7F are not changed.
  struct Case {
    void (*edit)(char*);
    const char* text;
    const char* expected;
  } cases[] = {
      {trim_blanks, "  A B  ", "A B"},
      {trim_blanks, "    ", ""},
      {trim_blanks, "", ""},
      {trim_blanks, "\tA \t", "\tA \t"},
      {trim_blanks, "A", "A"},
      {upper_case, "readme.txt ~{}\xe9", "README.TXT ~{}\xe9"},
      {lower_case, "README.TXT @[]\xc9", "readme.txt @[]\xc9"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    strcpy(buffer, c.text);
    c.edit(buffer);
    EXPECT_STREQ(buffer, c.expected) << '"' << c.text << '"';
  }
}

TEST(ReadLineNumber, SignDigitsAndAWideRange) {
  // Leading blanks and tabs are skipped, then come a sign and digits, up to the first other
  // character. No digit directly after the sign means 0, as in "- 5". 65536 and -32769 do not fit
  // in 16 bits and must come through whole; a number too long for the range stops at the limit of
  // its sign.
  struct Case {
    const char* text;
    long long value;
  } cases[] = {
      {"+3", 3},
      {"3 files", 3},
      {"-2", -2},
      {"abc", 0},
      {"0", 0},
      {"65536", 65536},
      {"  \t12x", 12},
      {"100000", 100000},
      {"-32769", -32769},
      {"", 0},
      {"+", 0},
      {"- 5", 0},
      {"99999999999999999999", LINE_NUMBER_LIMIT},
      {"-99999999999999999999", -LINE_NUMBER_LIMIT},
  };
  for (const Case& c : cases) EXPECT_EQ(read_line_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(CopyText, CutsToTheBufferAndAlwaysEnds) {
  char dest[5];
  copy_text(dest, "ABCDEFG", sizeof dest);
  EXPECT_STREQ(dest, "ABCD");
  copy_text(dest, "AB", sizeof dest);
  EXPECT_STREQ(dest, "AB");
  // With size 0 there is no room even for the ending null, so nothing may be written; with size 1
  // only the null fits.
  dest[0] = 'Q';
  copy_text(dest, "AB", 0);
  EXPECT_EQ(dest[0], 'Q');
  copy_text(dest, "AB", 1);
  EXPECT_STREQ(dest, "");
}

TEST(ListedName, AppendsADotWhenThereIsNoneAndSplitsAtTheFirst) {
  // name() returns the name as given, while listed is the form with a dot added if it had none:
  // "Makefile" has size 9. The first dot splits the name, so "x.tar.gz" gives "x" and "tar.gz",
  // and ".." gives an empty name part and the extension ".".
  struct Case {
    const char* name;
    const char* listed;
    const char* name_part;
    const char* extension;
  } cases[] = {
      {"README.TXT", "README.TXT", "README", "TXT"},
      {"Makefile", "Makefile.", "Makefile", ""},
      {"README.", "README.", "README", ""},  // a dot of its own: the same split
      {"..", "..", "", "."},
      {".bashrc", ".bashrc", "", "bashrc"},
      {"x.tar.gz", "x.tar.gz", "x", "tar.gz"},
      {"A-B.TXT", "A-B.TXT", "A-B", "TXT"},
      {"caf\xC3\xA9.d\xC3\xA9", "caf\xC3\xA9.d\xC3\xA9", "caf\xC3\xA9", "d\xC3\xA9"},
      {"", ".", "", ""},
  };
  for (const Case& c : cases) {
    // The expectations below carry no message of their own; the trace adds the name to each
    // failure.
    SCOPED_TRACE(c.name);
    const ListedName listed(c.name);
    EXPECT_EQ(listed.name(), c.name);
    EXPECT_EQ(listed.name_part(), c.name_part);
    EXPECT_EQ(listed.extension(), c.extension);
    EXPECT_EQ(listed.size(), strlen(c.listed));
    // Starting from "=" shows that append_to adds to the string and does not replace it.
    std::string appended = "=";
    listed.append_to(&appended);
    EXPECT_EQ(appended, std::string("=") + c.listed);
    char out[32];
    listed.copy_to(out, sizeof out);
    EXPECT_STREQ(out, c.listed);
  }
  EXPECT_TRUE(ListedName("..").is_parent());
  // Starting with two dots is not enough to be the parent.
  EXPECT_FALSE(ListedName("...").is_parent());
}

TEST(ListedName, CopyCutsToTheBufferAndAlwaysEnds) {
  char out[5];
  out[0] = 'Q';
  ListedName("ABC").copy_to(out, 0);
  EXPECT_EQ(out[0], 'Q');
  ListedName("ABC").copy_to(out, sizeof out);
  // Three letters, the added dot and the null fill the five bytes exactly.
  EXPECT_STREQ(out, "ABC.");
  // No room for the dot: the name cut, never the dot in a name's place.
  ListedName("ABCD").copy_to(out, sizeof out);
  EXPECT_STREQ(out, "ABCD");
  ListedName("ABCDEFG").copy_to(out, sizeof out);
  EXPECT_STREQ(out, "ABCD");
  ListedName("AB.CDEF").copy_to(out, sizeof out);
  // A dot of the name's own is copied like any other character and takes one of the four places.
  EXPECT_STREQ(out, "AB.C");
  ListedName("ABC").copy_to(out, 1);
  EXPECT_STREQ(out, "");
}

// A full search over every way of matching, to hold the one-pass matcher to.
bool reference_match(const char* name, const char* pattern) {
  // A used-up pattern matches only a used-up name.
  if (*pattern == '\0') return *name == '\0';
  // Lets the '*' stand for nothing, or take one character and stay in force. For "AXA" and "*?A"
  // the first way fails, as '?' takes A and then A meets X; with the first A taken by the '*', '?'
  // takes X and the last A fits. The number of ways grows fast, so use it on short strings only.
  if (*pattern == '*')
    return reference_match(name, pattern + 1) ||
           (*name != '\0' && reference_match(name + 1, pattern));
  // Comes after the '*' case, since a '*' may match an empty rest while '?' and a letter each need
  // a character.
  if (*name == '\0') return false;
  if (*pattern == '?' || *pattern == *name) return reference_match(name + 1, pattern + 1);
  return false;
}

TEST(WildcardMatch, Cases) {
  // Letters match by exact case. In "ABCABD" with "*AB?" the pattern first fits "ABC", but the
  // name goes on, so the matcher must go back and let the '*' take more until "ABD" fits at the
  // end.
  struct Case {
    const char* name;
    const char* pattern;
    int result;
  } cases[] = {
      {"README.TXT", "*.TXT", 1},
      {"A.TXT", "*.TXT", 1},
      {"NOTES.TX", "*.TXT", 0},
      {"README.TXT", "*.*", 1},
      {"MAKEFILE.", "*.*", 1},
      {"MAKEFILE.", "*.", 1},
      {"README.TXT", "*.", 0},
      {"NEW.TXT", "???.*", 1},
      {"NEWS.TXT", "???.*", 0},
      {"README.TXT", "R*D*.T?T", 1},
      {"README.TXT", "README.TX?", 1},
      {"README.TX", "README.TX?", 0},
      {"A", "*?", 1},
      {"", "*?", 0},
      {"AB", "*??", 1},
      {"A", "*??", 0},
      {"", "*", 1},
      {"", "", 1},
      {"A", "", 0},
      {"readme.txt", "README.TXT", 0},
      {"AXA", "*?A", 1},
      {"XA", "*?A", 1},
      {"A", "*?A", 0},
      {"ABCABD", "*AB?", 1},
      {"AAB", "*A*B", 1},
      {"ABAC", "A*C", 1},
      {"ABAB", "*AB", 1},
      {"MISSISSIPPI", "M*SS*PI", 1},
      {"MISSISSIPPI", "M*SS*PX", 0},
      {"..", "*.*", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.name, c.pattern), c.result) << c.name << " ~ " << c.pattern;
    // The same table checks the reference, so that a mistake in the judge of the next test shows
    // up here.
    EXPECT_EQ(reference_match(c.name, c.pattern), c.result == 1)
        << "reference: " << c.name << " ~ " << c.pattern;
  }
}

TEST(WildcardMatch, AgreesWithAFullSearchOnEveryShortCase) {
  // Every name of up to 4 letters over "AB." and every pattern of up to 5
  // characters over "AB*?" covers the turns of going back to the last '*'.
  const char name_chars[] = "AB.";
  const char pattern_chars[] = "AB*?";
  // Calls visit with every string over the alphabet, from the empty one up to max_length. With 121
  // names and 1365 patterns that makes 165165 pairs.
  auto each = [](const char* alphabet, int max_length, auto&& visit) {
    char text[8];
    const int base = static_cast<int>(strlen(alphabet));
    for (int length = 0; length <= max_length; ++length) {
      // One combination for length 0 gives the empty string its single visit.
      int combinations = 1;
      for (int n = 0; n < length; ++n) combinations *= base;
      for (int code = 0; code < combinations; ++code) {
        // The code is read as a number in the alphabet's base, lowest digit first: over "AB." with
        // length 2, code 5 gives 5 % 3 = 2, '.', then 1, 'B', so ".B".
        int rest = code;
        for (int n = 0; n < length; ++n) {
          text[n] = alphabet[rest % base];
          rest /= base;
        }
        text[length] = '\0';
        visit(text);
      }
    }
  };
  each(pattern_chars, 5, [&](const char* pattern) {
    std::string p = pattern;
    each(name_chars, 4, [&](const char* name) {
      // A failed ASSERT leaves only this call of the lambda, so the sweep goes on to the remaining
      // pairs.
      ASSERT_EQ(wildcard_match(name, p.c_str()) == 1, reference_match(name, p.c_str()))
          << name << " ~ " << p;
    });
  });
}

TEST(MatchSelection, OperatorsWithoutPrecedence) {
  // The patterns apply from left to right: & and + add the names that match, ! and ^ take them
  // out. In "R*!*.BAK+*.DOC" README.BAK is added and then removed, and LETTER.DOC comes in at the
  // end. A leading ! or ^ starts from all names, a leading & from none. An empty pattern, as in
  // "*.TXT&&X" or "*.TXT^", changes nothing for the names listed here.
  struct Case {
    const char* expression;
    const char* selected;
    const char* rejected;
  } cases[] = {
      {"*.TXT&*.DOC", "README.TXT LETTER.DOC", "PROG.EXE"},
      {"*.TXT+*.DOC", "README.TXT LETTER.DOC", "PROG.EXE"},
      {"*.*!*.BAK", "README.TXT PROG.EXE", "README.BAK"},
      {"!*.BAK", "README.TXT PROG.EXE", "README.BAK"},
      {"^*.BAK", "README.TXT PROG.EXE", "README.BAK"},
      {"*.TXT!R*", "NOTES.TXT", "README.TXT PROG.EXE"},
      {"R*!*.BAK+*.DOC", "README.TXT LETTER.DOC", "README.BAK PROG.EXE"},
      {"&*.TXT", "README.TXT", "PROG.EXE"},
      {"*.TXT&&X", "README.TXT X", "PROG.EXE XX"},
      {"", "", "A"},
      {"!", "A B.C", ""},
      {"*.TXT^", "A.TXT", "B.DOC"},
  };
  auto words = [](const char* list) {
    std::vector<std::string> out;
    std::string current;
    for (const char* p = list;; ++p) {
      // The end of the list closes a word just as a blank does, so the last one is stored before
      // the loop stops. An empty list gives no names and so no checks.
      if (*p == ' ' || *p == '\0') {
        if (!current.empty()) out.push_back(current);
        current.clear();
        if (*p == '\0') break;
      } else {
        current += *p;
      }
    }
    return out;
  };
  for (const Case& c : cases) {
    char expression[64];
    strcpy(expression, c.expression);
    for (const std::string& name : words(c.selected)) {
      EXPECT_EQ(match_selection(name.c_str(), expression), 1) << name << " by " << c.expression;
      // The expression is passed as a writable buffer and used again for the next name, so the
      // call must leave it as it was.
      EXPECT_STREQ(expression, c.expression);
    }
    for (const std::string& name : words(c.rejected)) {
      EXPECT_EQ(match_selection(name.c_str(), expression), 0) << name << " by " << c.expression;
      EXPECT_STREQ(expression, c.expression);
    }
  }
  // The empty name needs its own check, because words() drops empty words.
  char empty[] = "";
  EXPECT_EQ(match_selection("", empty), 1);
}

TEST(SafeText, ScreenAndPlainForms) {
  struct Case {
    const char* text;
    const char* screen;
    const char* plain;
  } cases[] = {
      {"plain name.txt", "plain name.txt", "plain name.txt"},
      {"a\nb\x1b[31m", "a?b?[31m", "a?b?[31m"},
      {"del\x7f", "del?", "del?"},
      {"caf\xc3\xa9", "caf??", "caf\xc3\xa9"},  // valid UTF-8 kept on the plain screen
      {"\xe2\x82\xac!",
       "??"
       "?!",
       "\xe2\x82\xac!"},                                 // three bytes, one character
      {"\xf0\x9f\x98\x80", "????", "\xf0\x9f\x98\x80"},  // four bytes
      {"c1:\xc2\x85|\xc2\x9f|\xc2\xa0", "c1:??|??|??", "c1:?|?|\xc2\xa0"},
      {"bad\xff\xfe", "bad??", "bad??"},
      {"cut\xc3", "cut?", "cut?"},           // sequence cut by the end
      {"\xc3(", "?(", "?("},                 // lead byte without continuation
      {"\xc0\xaf", "??", "??"},              // overlong '/'
      {"\xed\xa0\x80", "???", "???"},        // surrogate
      {"\xf4\x90\x80\x80", "????", "????"},  // above U+10FFFF
      {"\x80x", "?x", "?x"},                 // stray continuation
  };
  for (const Case& c : cases) {
    std::string on_screen;
    for (const char* p = c.text; *p != '\0'; ++p) on_screen += screen_char(*p);
    EXPECT_EQ(on_screen, c.screen) << c.text;
    EXPECT_EQ(plain_safe_text(c.text), c.plain) << c.text;
  }
}

// The form --allow prints a profile in: every control character written
// out, so that none acts on the terminal; and where the first one stands
// (TAB not counted).
TEST(SafeText, VisibleFormAndTheFirstControlCharacter) {
  using namespace std::string_literals;
  // The text is a std::string here, as one row has a null byte in its middle, where a C string
  // would end.
  struct Case {
    std::string text;
    std::string visible;
    size_t first_control;
  } cases[] = {
      {"plain name.txt", "plain name.txt", std::string::npos},
      {"touch PWNED\r* a comment", "touch PWNED^M* a comment", 11},
      {"a\tb", "a^Ib", std::string::npos},
      {"\x1b[2J", "^[[2J", 0},
      {"nul:"s + '\0' + "x", "nul:^@x", 4},
      {"del\x7f ^", "del^? ^", 3},
      {"\x1f", "^_", 0},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac", std::string::npos},
      {"c1:\xc2\x85|\xc2\x9f|\xc2\xa0", "c1:<U+0085>|<U+009F>|\xc2\xa0", 3},
      {"csi\x9b"
       "2J",
       "csi<0x9B>2J", std::string::npos},  // not UTF-8: no C1 character
      {"bad\xff\xfe", "bad<0xFF><0xFE>", std::string::npos},
      {"cut\xc3", "cut<0xC3>", std::string::npos},
      {"\xc0\xaf", "<0xC0><0xAF>", std::string::npos},  // overlong '/'
  };
  for (const Case& c : cases) {
    // A control character is written as ^ and the character 0x40 above it: \r, 0x0D, gives ^M. DEL
    // is ^?, a C1 control is shown by its code point, and a byte outside valid UTF-8 by its value.
    // A ^ of the text itself stays single. Failures print the visible form, so no control
    // character reaches the terminal.
    EXPECT_EQ(visible_text(c.text), c.visible) << c.visible;
    // The position counts bytes from 0: "touch PWNED" has 11, so its \r is at 11. A tab alone
    // gives npos although it is written ^I, and so does a bare 0x9B, which is no character in
    // UTF-8.
    EXPECT_EQ(first_control_character(c.text), c.first_control) << c.visible;
  }
}

}  // namespace
