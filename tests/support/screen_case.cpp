/*
 * Parses expected screens from a text file, compares a screen with them, and drives the real
 * program through one. The file is parsed once, on the first call that asks for cases or errors,
 * and faults in it are collected as messages instead of stopping the parse. The comparison goes
 * through ScreenReader, so it does not depend on the kind of screen behind it. A run on the
 * pseudo-terminal makes the files, starts the program in their directory, waits for its first
 * screen, sends the keys, and then repeats the comparison until nothing differs or the wait times
 * out.
 */
#include "support/screen_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/pty_terminal.h"
#include "support/zenlo_fixture.h"

namespace {

// 21 December 1991, 9:05:30 UTC: dates that read the same in every run.
constexpr long long CASE_FILE_TIME = 693306330;

// Blank text gives an empty string. Once the first search has found a character, the second must
// find one too, so the length is at least 1.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Key pieces of a keys line: text as it stands, <NAME> a key of keys.tsv,
// << a "<".
bool read_keys(const std::string& text, std::vector<std::string>* keys, std::string* error) {
  // Gathers plain text until a named key flushes it, so that text and keys stay separate pieces in
  // typing order: "ab<<<F3>" gives "ab<", then the bytes of F3. On an error, the pieces before it
  // stay in keys.
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') {
      piece += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '<') {
      piece += '<';
      ++i;
      continue;
    }
    const size_t end = text.find('>', i);
    if (end == std::string::npos) {
      *error = "a key name without its '>'";
      return false;
    }
    if (!piece.empty()) keys->push_back(piece);
    piece.clear();
    const std::string name = text.substr(i + 1, end - i - 1);
    // Looked up before key_bytes is asked, so that an unknown name becomes a message to the
    // caller.
    bool known = false;
    for (const KeyRow& row : key_rows()) known = known || row.name == name;
    if (!known) {
      *error = "no key named " + name;
      return false;
    }
    keys->push_back(key_bytes(name));
    // Leaves i on the '>', which the loop's ++i then steps over.
    i = end;
  }
  if (!piece.empty()) keys->push_back(piece);
  return true;
}

// "24", "24:60", "@name" or "@name:60".
bool read_place(const std::string& place, ExpectedRow* row) {
  std::string where = place;
  // Splits at the last colon, and only when nothing but digits follow it: "@name:60" gives column
  // 60, while "@a:b" keeps its colon as part of the text to find.
  const size_t colon = where.rfind(':');
  if (colon != std::string::npos && colon + 1 < where.size() &&
      where.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    row->col = std::stoi(where.substr(colon + 1));
    where = where.substr(0, colon);
  }
  if (where.size() > 1 && where[0] == '@') {
    // row stays 0, which tells row_of to search for the text.
    row->find = where.substr(1);
    return true;
  }
  if (where.empty() || where.find_first_not_of("0123456789") != std::string::npos) return false;
  row->row = std::stoi(where);
  return row->row > 0 && row->col > 0;
}

// What one parse yields. Cases with faulty lines stay in cases, so a caller has to look at errors
// as well.
struct CaseFile {
  std::vector<ScreenCase> cases;
  std::vector<std::string> errors;
};

// Takes the file line by line, each line after a "case" line adding to the case last opened. A bad
// line is reported with its number and the parse goes on, so one run shows the faults of the whole
// file.
CaseFile read_case_file(const std::string& path) {
  CaseFile file;
  std::ifstream in(path);
  if (!in) {
    file.errors.push_back("cannot read " + path);
    return file;
  }
  std::string line;
  int number = 0;
  size_t bar_column = std::string::npos;  // where the last row's text began
  auto fail = [&](const std::string& what) {
    file.errors.push_back(path + ":" + std::to_string(number) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++number;
    const std::string content = trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    std::istringstream words(content);
    std::string word;
    words >> word;
    if (word == "case") {
      ScreenCase c;
      c.label = trimmed(content.substr(4));
      c.where = path + ":" + std::to_string(number);
      file.cases.push_back(c);
      bar_column = std::string::npos;
      continue;
    }
    if (file.cases.empty()) {
      fail("a line before the first case");
      continue;
    }
    ScreenCase& c = file.cases.back();
    if (word == "size") {
      if (!(words >> c.rows >> c.cols) || c.rows < 1 || c.cols < 1)
        fail("size wants rows and columns");
    } else if (word == "files") {
      for (std::string name; words >> name;) c.files.push_back(name);
    } else if (word == "keys") {
      std::string error;
      // Skips "keys" and the one separator after it; further blanks there are typed. The min is
      // for a bare "keys", where a start of 5 lies past the end of 4 characters and substr would
      // throw.
      if (!read_keys(content.substr(std::min<size_t>(content.size(), 5)), &c.keys, &error))
        fail(error);
    } else if (word == "cursor") {
      if (!(words >> c.cursor_row >> c.cursor_col)) fail("cursor wants a row and a column");
    } else if (word == "only") {
      words >> c.only;
      // Takes the rest of the line, so the reason may be several words.
      std::getline(words, c.why);
      c.why = trimmed(c.why);
      if ((c.only != "virtual" && c.only != "pty") || c.why.empty())
        fail("only wants \"virtual\" or \"pty\" and why");
    } else if (content[0] == ':') {
      // Measured in the untrimmed line, as is bar_column, because the map must stand exactly under
      // the text it colours.
      const size_t colon = line.find(':');
      if (c.screen.empty() || colon != bar_column) {
        fail("a colour map goes under the '|' of its row");
        continue;
      }
      ExpectedRow& row = c.screen.back();
      row.colors = line.substr(colon + 1);
      // The map is counted in cells, not bytes: a two-byte character such as an accented e takes
      // one letter.
      const std::vector<std::string> cells = text_cells(row.text);
      if (row.colors.size() > cells.size()) fail("more colours than cells");
      // A letter or "." under every character, so that a map out of line
      // cannot leave characters unchecked unseen.
      for (size_t i = 0; i < cells.size(); ++i) {
        // A map shorter than its text counts as blank from there on, so the first character
        // without a letter is reported; the break then keeps it to one message.
        const char letter = i < row.colors.size() ? row.colors[i] : ' ';
        if (cells[i] == " ") {
          if (letter != ' ' && letter != '.')
            fail("a blank's colour cannot be seen (it may be erased)");
        } else if (letter == ' ') {
          fail("no colour under a character (\".\" leaves it unchecked)");
          break;
        } else if (letter != '.' && color_of_letter(letter) < 0) {
          fail(std::string("no colour is written ") + letter);
        }
      }
    } else if (std::isdigit(static_cast<unsigned char>(content[0])) || content[0] == '@') {
      // Text runs from the first bar to the last, so it may hold bars itself. Equal positions mean
      // a single bar, or none, when both are npos.
      const size_t first = line.find('|');
      const size_t last = line.rfind('|');
      ExpectedRow row;
      if (first == last || !read_place(trimmed(line.substr(0, first)), &row)) {
        fail("a row is ROW |TEXT| or ROW:COL |TEXT|..., ROW a number or @TEXT");
        continue;
      }
      row.text = line.substr(first + 1, last - first - 1);
      const std::string after = trimmed(line.substr(last + 1));
      if (after != "" && after != "...") {
        fail("after a row's text only \"...\"");
        continue;
      }
      // Nothing after the closing bar demands blanks to the end of the row; "..." lifts that.
      row.rest_blank = after.empty();
      c.screen.push_back(row);
      bar_column = first;
    } else {
      fail("unknown line: " + content);
    }
  }
  // Checked after the last line, since a case is complete only when the next one begins or the
  // file ends. The messages use c.where because number has moved on by now.
  for (const ScreenCase& c : file.cases) {
    if (c.label.empty()) file.errors.push_back(c.where + ": a case needs a label");
    if (c.screen.empty() && c.cursor_row == 0)
      file.errors.push_back(c.where + ": a case needs a screen to check");
  }
  return file;
}

// Parsed on first use and kept until the program ends, so the references handed out below stay
// valid.
const CaseFile& case_file() {
  static const CaseFile file = read_case_file(std::string(ZENLO_TEST_DATA) + "/screen_cases.txt");
  return file;
}

// The row an expected row stands on, or 0.
int row_of(const ExpectedRow& expected, const ScreenReader& screen) {
  // A search takes the topmost row that holds the text and runs again on every comparison, so the
  // row may move while the screen is being drawn.
  if (expected.row > 0) return expected.row;
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(expected.find) != std::string::npos) return row;
  return 0;
}

}  // namespace

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.label; }

const std::vector<ScreenCase>& screen_cases() { return case_file().cases; }

const std::vector<std::string>& screen_case_errors() { return case_file().errors; }

// A letter's place in LETTERS plus 1 is its dark colour, and a capital adds 8: 'y' is at index 5,
// so 6, and 'Y' is 14. Black is handled apart because its number is 0.
int color_of_letter(char letter) {
  static const char LETTERS[] = "bgcrmyw";  // 1..7; 0 is k
  if (letter == 'k') return 0;
  if (letter == 'K') return 8;
  const char* at = std::strchr(LETTERS, std::tolower(static_cast<unsigned char>(letter)));
  // strchr also finds the terminating zero, so a '\0' letter would otherwise pass for a colour.
  if (letter == '\0' || at == nullptr) return -1;
  const int dark = static_cast<int>(at - LETTERS) + 1;
  return std::isupper(static_cast<unsigned char>(letter)) ? dark + 8 : dark;
}

// A trailing slash makes a directory. Otherwise digits after the last colon are the size:
// "a:b:120" is a file "a:b" of 120 bytes, and "a:b" is an empty file under its full name.
void make_case_files(const ScreenCase& c, const TempDir& dir) {
  for (const std::string& spec : c.files) {
    if (spec.size() > 1 && spec.back() == '/') {
      dir.make_dir(spec.substr(0, spec.size() - 1), CASE_FILE_TIME);
      continue;
    }
    const size_t colon = spec.rfind(':');
    if (colon != std::string::npos && colon + 1 < spec.size() &&
        spec.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
      dir.make_file(spec.substr(0, colon), std::stoll(spec.substr(colon + 1)), CASE_FILE_TIME);
    } else {
      dir.make_file(spec, 0, CASE_FILE_TIME);
    }
  }
}

// Goes on after a mismatch so that the report is complete. An empty result is also what
// run_case_on_pty waits for, so this runs repeatedly on half-drawn screens.
std::vector<std::string> screen_differences(const ScreenCase& c, const ScreenReader& screen) {
  std::vector<std::string> differences;
  for (const ExpectedRow& expected : c.screen) {
    const int row = row_of(expected, screen);
    if (row == 0) {
      differences.push_back("no row shows \"" + expected.find + "\"");
      continue;
    }
    const std::string label =
        "row " + std::to_string(row) + " from column " + std::to_string(expected.col);
    const std::vector<std::string> cells = text_cells(expected.text);
    std::string shown;
    bool same = true;
    for (size_t i = 0; i < cells.size(); ++i) {
      const std::string cell = screen.cell_text(expected.col + static_cast<int>(i), row);
      shown += cell;
      same = same && cell == cells[i];
    }
    if (!same) differences.push_back(label + " shows |" + shown + "|, not |" + expected.text + "|");
    if (expected.rest_blank) {
      // The first column after the text: 4 cells from column 60 fill 60 to 63, so the rest begins
      // at 64.
      const int end = expected.col + static_cast<int>(cells.size());
      std::string rest;
      for (int col = end; col <= screen.cols(); ++col) rest += screen.cell_text(col, row);
      if (rest.find_first_not_of(' ') != std::string::npos)
        differences.push_back(label + " goes on with |" + rest + "|");
    }
    for (size_t i = 0; i < expected.colors.size() && i < cells.size(); ++i) {
      const int wanted = color_of_letter(expected.colors[i]);
      // ' ' and '.' give -1 here, which leaves the cell unchecked.
      if (wanted < 0) continue;
      const int col = expected.col + static_cast<int>(i);
      const int color = screen.color_at(col, row);
      // A map has no way to ask for blinking, so a blinking cell differs even when its colour
      // number matches.
      if (color != wanted || screen.blink_at(col, row)) {
        differences.push_back("row " + std::to_string(row) + " column " + std::to_string(col) +
                              " has colour " + std::to_string(color) +
                              (screen.blink_at(col, row) ? " blinking" : "") + ", not " +
                              std::to_string(wanted));
      }
    }
  }
  if (c.cursor_row > 0 &&
      (screen.cursor_row() != c.cursor_row || screen.cursor_col() != c.cursor_col)) {
    differences.push_back("the cursor is at row " + std::to_string(screen.cursor_row()) +
                          " column " + std::to_string(screen.cursor_col()) + ", not row " +
                          std::to_string(c.cursor_row) + " column " + std::to_string(c.cursor_col));
  }
  return differences;
}

// ADD_FAILURE does not return from the test, so run_case_on_pty still gets to end the program
// after a mismatch.
void expect_case_screen(const ScreenCase& c, const ScreenReader& screen) {
  const std::vector<std::string> differences = screen_differences(c, screen);
  if (differences.empty()) return;
  std::string report;
  for (const std::string& difference : differences) report += "  " + difference + "\n";
  ADD_FAILURE() << c.where << ": " << c.label << "\n" << report << screen.screen_dump();
}

void run_case_on_pty(const ScreenCase& c) {
  // Declared before term and so destroyed after it: a program still running is killed before its
  // directory object goes.
  TempDir dir;
  make_case_files(c, dir);
  PtyOptions options;
  options.dir = dir.path();
  options.rows = c.rows;
  options.cols = c.cols;
  // No profile beside the program: the binary is looked up under this name.
  options.argv0 = "/nonexistent-zenlo-dir/zenlo";
  PtyTerminal term(options);
  // Keys typed before the first screen could be lost when the terminal's
  // mode is set: the command line and the status stand last.
  ASSERT_TRUE(term.wait_for(
      [&] {
        return term.row_text(c.rows - 1).starts_with("====>") &&
               term.row_text(c.rows).find_first_not_of(' ') != std::string::npos;
      },
      "the first screen"));
  term.settle(50);
  for (const std::string& piece : c.keys) term.send(piece);
  // A screen that never comes is told by the differences below.
  (void)term.wait_for([&] { return screen_differences(c, term).empty(); }, "the case's screen");
  // Lets late output arrive after the first match, so the final check also catches a repaint that
  // spoils the screen.
  term.settle(100);
  expect_case_screen(c, term);
  // The case's own keys may already have ended the program, and then there is nothing to quit.
  if (term.running()) {
    term.send_key("F3");
    EXPECT_EQ(term.wait_exit(), 0) << c.where;
  }
}
