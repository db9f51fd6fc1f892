// The screen update against a real terminal emulator: whatever is drawn,
// the bytes it sends make libvterm show exactly the cells that a terminal
// shows when each of them is written directly.
#include "platform/screen_update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/vterm_cells.h"

// term.h's capability macros are not used below; only setupterm.
#include <term.h>

namespace {

class Emulator {
 public:
  Emulator(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  std::string text(int row, int col) const { return vterm_cell_text(screen_, col + 1, row + 1); }
  int fg(int row, int col) const {
    return vterm_cell_color(screen_, state_, col + 1, row + 1, false);
  }
  int bg(int row, int col) const {
    return vterm_cell_color(screen_, state_, col + 1, row + 1, true);
  }
  bool bold(int row, int col) const { return vterm_cell_bold(screen_, col + 1, row + 1); }
  bool blink(int row, int col) const { return vterm_cell_blink(screen_, col + 1, row + 1); }
  bool reverse(int row, int col) const {
    VTermScreenCell cell;
    return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) != 0 && cell.attrs.reverse;
  }
  // The right half of a wide character. libvterm leaves it the background
  // it had, where a terminal gives it the character's.
  bool wide_tail(int row, int col) const {
    VTermScreenCell cell;
    return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) != 0 &&
           cell.chars[0] == static_cast<uint32_t>(-1);
  }
  std::pair<int, int> cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return {pos.row, pos.col};
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  int rows_;
  int cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
};

// What a terminal shows when each cell is written to it the plain way.
// libvterm leaves the other half of a wide character written over half-way
// standing, where terminals blank it; the model blanks it first.
class Model {
 public:
  Model(int rows, int cols, bool colours)
      : screen_(rows, cols), cols_(cols), colours_(colours), widths_(rows * cols, 1) {
    clear();
  }
  void clear() {
    screen_.feed(colours_ ? "\x1b[0;40m\x1b[2J" : "\x1b[0m\x1b[2J");
    std::fill(widths_.begin(), widths_.end(), 1);
  }
  void write(int row, int col, const std::string& text, int cells, Rendition r) {
    for (int c = col; c < col + cells; ++c) {
      if (width(row, c) == 2) put(row, c + 1, " ", 1, r);
      if (width(row, c) == 0) put(row, c - 1, " ", 1, r);
    }
    put(row, col, text, cells, r);
  }
  const Emulator& screen() const { return screen_; }

 private:
  int& width(int row, int col) { return widths_[static_cast<size_t>(row * cols_ + col)]; }
  void put(int row, int col, const std::string& text, int cells, Rendition r) {
    std::string sgr = "\x1b[0";
    if (colours_) sgr += ";40";
    if (r.fg >= 0) sgr += ";" + std::to_string(r.fg < 8 ? 30 + r.fg : 90 + r.fg - 8);
    if (r.bold) sgr += ";1";
    if (r.blink) sgr += ";5";
    screen_.feed("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H" + sgr +
                 "m" + text);
    width(row, col) = cells;
    if (cells == 2) width(row, col + 1) = 0;
  }

  Emulator screen_;
  int cols_;
  bool colours_;
  std::vector<int> widths_;  // 1, 2 for the first half of a wide character, 0 for its second
};

struct Terminal {
  const char* name;
  int colors;   // as the platform uses them
  bool corner;  // the bottom-right cell can be written
};

class ScreenUpdateTest : public ::testing::TestWithParam<Terminal> {
 protected:
  void SetUp() override {
    null_fd_ = open("/dev/null", O_WRONLY);
    int status = 0;
    ASSERT_EQ(setupterm(GetParam().name, null_fd_, &status), 0) << GetParam().name;
    strings_ = terminal_strings(GetParam().colors);
  }
  void TearDown() override {
    del_curterm(cur_term);
    close(null_fd_);
  }

  // Every cell of the screen as the model shows it.
  void expect_same(const Emulator& screen, const Emulator& model, const std::string& bytes) {
    const bool colours = GetParam().colors != 0;
    for (int row = 0; row < screen.rows(); ++row) {
      for (int col = 0; col < screen.cols(); ++col) {
        // Where the bottom-right cell cannot be written, neither can a wide
        // character ending there: it is never written, whatever is wanted.
        if (!GetParam().corner && row == screen.rows() - 1 && col >= screen.cols() - 2) {
          if (col == screen.cols() - 1) {
            ASSERT_EQ(screen.text(row, col), " ") << ::testing::PrintToString(bytes);
          }
          continue;
        }
        SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
        ASSERT_EQ(screen.text(row, col), model.text(row, col)) << ::testing::PrintToString(bytes);
        if (!screen.wide_tail(row, col)) {
          ASSERT_EQ(screen.bg(row, col), colours ? 0 : -1);
        }
        if (model.text(row, col) == " ") continue;
        ASSERT_EQ(screen.fg(row, col), model.fg(row, col));
        ASSERT_EQ(screen.bold(row, col), model.bold(row, col));
        ASSERT_EQ(screen.blink(row, col), model.blink(row, col));
      }
    }
  }

  int null_fd_ = -1;
  TerminalStrings strings_;
};

TEST_P(ScreenUpdateTest, ShowsWhatWasDrawnWhateverWasThere) {
  const bool colours = GetParam().colors != 0;
  for (auto [rows, cols] : {std::pair{25, 80}, std::pair{4, 11}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    ScreenUpdate update(strings_);
    update.resize(rows, cols);
    Emulator screen(rows, cols);
    Model model(rows, cols, colours);
    std::mt19937 random(7);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const characters[] = {"a", "Z", "0",        "-",           ".",
                                      " ", " ", "\xc3\xa9", "\xe6\x97\xa5"};
    for (int frame = 0; frame < 300; ++frame) {
      const int kind = pick(40);
      if (kind == 0) {
        update.clear();
        model.clear();
      } else if (kind == 1) {
        // Other output (a command, the plain screen) over the terminal,
        // which may leave a scroll region where the terminal has them.
        screen.feed("\x1b[0m\x1b[2;3Hother output\r\nand more\x1b[7m!");
        if (strings_.csr != nullptr) screen.feed("\x1b[2;3r");
        update.forget();
      }
      const int puts = 1 + pick(kind < 8 ? 3 * cols : 12);
      for (int i = 0; i < puts; ++i) {
        const int row = pick(rows);
        // A run along a row, as the list draws.
        const int col = pick(cols);
        const char* c = characters[pick(9)];
        Rendition r;
        if (colours) r.fg = static_cast<int8_t>(pick(GetParam().colors));
        r.bold = pick(6) == 0;
        r.blink = pick(9) == 0;
        const int length = static_cast<int>(std::char_traits<char>::length(c));
        const int cells = length == 3 ? 2 : 1;
        if (c[0] == ' ') {
          update.put_blank(row, col);
          model.write(row, col, " ", 1, r);
        } else {
          update.put(row, col, c, length, cells, r);
          // A wide character that does not fit shows as '?'.
          if (cells == 2 && col == cols - 1) {
            model.write(row, col, "?", 1, r);
          } else {
            model.write(row, col, c, cells, r);
          }
        }
      }
      const int cursor_row = pick(rows);
      const int cursor_col = pick(cols);
      const std::string bytes = update.update(cursor_row, cursor_col);
      screen.feed(bytes);
      expect_same(screen, model.screen(), bytes);
      ASSERT_EQ(screen.cursor(), std::make_pair(cursor_row, cursor_col));
      // Nothing drawn since: nothing to send.
      ASSERT_EQ(update.update(cursor_row, cursor_col), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenUpdateTest,
                         ::testing::Values(Terminal{"xterm-256color", 16, true},
                                           Terminal{"screen", 8, true},  // no erase in colour
                                           Terminal{"vt100", 0, true},   // no colours, padding
                                           Terminal{"ansi", 8, false},   // wraps at once
                                           // Clears by a full reset, erasing in colour.
                                           Terminal{"hurd", 8, true}),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// The bytes themselves, on one terminal at a time.
class ScreenUpdateBytes : public ::testing::Test {
 public:
  void TearDown() override {
    update_.reset();
    if (cur_term != nullptr) del_curterm(cur_term);
    if (null_fd_ >= 0) close(null_fd_);
  }

  void use(const char* terminal, int colors, int rows, int cols) {
    null_fd_ = open("/dev/null", O_WRONLY);
    int status = 0;
    ASSERT_EQ(setupterm(terminal, null_fd_, &status), 0) << terminal;
    strings_ = terminal_strings(colors);
    update_ = std::make_unique<ScreenUpdate>(strings_);
    update_->resize(rows, cols);
    screen_ = std::make_unique<Emulator>(rows, cols);
  }

  // text from (row, col), 0-based, all in one rendition.
  void write(int row, int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int x = col + static_cast<int>(i);
      if (text[i] == ' ') {
        update_->put_blank(row, x);
      } else {
        update_->put(row, x, &text[i], 1, 1, Rendition{14, false, false});
      }
    }
  }
  // Sends the update to the emulator as well, so that a budget is never met
  // by leaving something out.
  std::string send(int cursor_row, int cursor_col) {
    const std::string bytes = update_->update(cursor_row, cursor_col);
    screen_->feed(bytes);
    return bytes;
  }
  std::string row_text(int row) const {
    std::string text;
    for (int col = 0; col < screen_->cols(); ++col) text += screen_->text(row, col);
    return text;
  }

  int null_fd_ = -1;
  TerminalStrings strings_;
  std::unique_ptr<ScreenUpdate> update_;
  std::unique_ptr<Emulator> screen_;
};

// The random test holds on libvterm, which wraps late everywhere; a
// terminal that wraps at once scrolls when its bottom-right cell is
// written. So where that cell cannot be written, nothing is ever sent for
// it, whatever is wanted there.
TEST_F(ScreenUpdateBytes, NothingIsSentForACornerThatWouldScroll) {
  const int rows = 4;
  const int cols = 11;
  use("ansi", 8, rows, cols);
  // Characters no escape sequence holds, so any in the bytes was written.
  write(rows - 1, 0, std::string(cols - 1, 'q') + "Z");
  std::string bytes = send(0, 0);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'Z'), 0) << ::testing::PrintToString(bytes);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'q'), cols - 1)
      << ::testing::PrintToString(bytes);
  // Nor a wide character that would end there.
  update_->put(rows - 1, cols - 2, "\xe6\x97\xa5", 3, 2, Rendition{});
  bytes = send(0, 0);
  EXPECT_EQ(bytes.find("\xe6\x97\xa5"), std::string::npos) << ::testing::PrintToString(bytes);
}

// Reverse video shows on the cells that ask for it, blanks among them
// included, and never leaks into the blanks or the erase that follow.
TEST_F(ScreenUpdateBytes, ReverseVideoStaysOnItsOwnCells) {
  use("xterm-256color", 16, 3, 20);
  write(1, 0, "list text");
  const Rendition reversed{15, false, false, true};
  for (int col : {0, 1, 2}) update_->put(1, col, col == 1 ? " " : "x", 1, 1, reversed);
  send(0, 0);
  for (int col = 0; col < 20; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(screen_->reverse(1, col), col < 3);
  }
  EXPECT_EQ(row_text(1).substr(0, 9), "x xt text");
  // The row ends early: the erase of its tail is in the plain background.
  for (int col = 3; col < 20; ++col) update_->put_blank(1, col);
  send(0, 0);
  for (int col = 3; col < 20; ++col) EXPECT_FALSE(screen_->reverse(1, col)) << col;
  EXPECT_EQ(row_text(1), "x x" + std::string(17, ' '));
}

// What a change costs on xterm: only the cells that changed are written,
// the cursor takes the shortest way there and back, and blanks that end a
// row are erased. Each budget is what the update sends today; a fault that
// rewrites rows, addresses the cursor for every move or writes blanks for
// an erase overshoots it.
TEST_F(ScreenUpdateBytes, EachChangeCostsOnlyItsOwnBytes) {
  constexpr int COLS = 80;
  use("xterm-256color", 16, 25, COLS);
  struct Case {
    const char* label;
    std::function<void(ScreenUpdateBytes&)> change;
    int cursor_row, cursor_col;
    size_t budget;
    int row;                // a row to check afterwards
    std::string row_shows;  // its text, padded to the width
  };
  const std::string full(COLS - 1, 'n');
  const Case cases[] = {
      // The cursor stays where the last update left it, at (23, 6).
      {"nothing", [](auto&) {}, 23, 6, 0, 23, "====>"},
      {"a character typed at the cursor", [](auto& t) { t.write(23, 6, "a"); }, 23, 7, 1, 23,
       "====> a"},
      {"one cell in the middle of another row's text", [](auto& t) { t.write(10, 40, "X"); }, 23, 7,
       16, 10, full.substr(0, 40) + "X" + full.substr(41)},
      // A move within the row: over and back by column, not by address.
      {"one cell further along the cursor's row", [](auto& t) { t.write(23, 40, "Y"); }, 23, 7, 10,
       23, "====> a" + std::string(33, ' ') + "Y"},
      // A row that ends early: the rest is erased, not written with blanks.
      {"a long row cut short", [](auto& t) { t.write(12, 5, std::string(COLS - 6, ' ')); }, 23, 7,
       17, 12, full.substr(0, 5)},
      {"the cursor alone, along its row", [](auto&) {}, 23, 30, 5, 23,
       "====> a" + std::string(33, ' ') + "Y"},
      {"the cursor alone, to the row above", [](auto&) {}, 22, 30, 3, 23,
       "====> a" + std::string(33, ' ') + "Y"},
      // A page of new lines: each row's characters once, a line feed and a
      // carriage return between rows, a move there and one back.
      {"every list row new",
       [](auto& t) {
         for (int row = 2; row < 23; ++row) t.write(row, 0, std::string(COLS - 1, 'm'));
       },
       23, 7, 21 * (COLS - 1) + 20 * 2 + 10, 12, std::string(COLS - 1, 'm')},
  };
  // The first screen: a list of full rows and the command line.
  for (int row = 2; row < 23; ++row) write(row, 0, full);
  write(23, 0, "====>");
  send(23, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.change(*this);
    const std::string bytes = send(c.cursor_row, c.cursor_col);
    EXPECT_LE(bytes.size(), c.budget) << ::testing::PrintToString(bytes);
    EXPECT_EQ(row_text(c.row), c.row_shows + std::string(COLS - c.row_shows.size(), ' '));
    EXPECT_EQ(screen_->cursor(), std::make_pair(c.cursor_row, c.cursor_col));
  }
}

}  // namespace
