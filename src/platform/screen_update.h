// The full screen's cells and the bytes that bring a terminal from what it
// shows to what is wanted. What changes between two screens is known here
// cell by cell, and the cheapest way to write it (which cells to rewrite,
// which to move over, which to erase) is chosen by the lengths of the
// terminal's own strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rendition: the foreground (0..15 ANSI, or -1 for the terminal's default)
// and bold, blink and reverse video. The background is black whenever the
// terminal has colours, the default one otherwise (reverse video swaps the
// two).
struct Rendition {
  int8_t fg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Rendition&) const = default;
};

// What the update writes with, from the terminal's database (null where the
// terminal lacks it). The tty sends the bytes as they are (no output
// processing), so a "\n" is a plain line feed.
struct TerminalStrings {
  const char* cup = nullptr;  // cursor address (required)
  const char* hpa = nullptr;  // column address
  const char* vpa = nullptr;  // row address
  const char* cuf = nullptr;  // n columns right
  const char* cuf1 = nullptr;
  const char* cub = nullptr;  // n columns left
  const char* cub1 = nullptr;
  const char* cud = nullptr;  // n rows down
  const char* cud1 = nullptr;
  const char* cuu = nullptr;  // n rows up
  const char* cuu1 = nullptr;
  const char* cr = nullptr;
  const char* el = nullptr;     // erase to the end of the row
  const char* clear = nullptr;  // clear and home
  const char* csr = nullptr;    // scroll region
  const char* sgr0 = nullptr;
  const char* setaf = nullptr;  // ANSI foreground
  const char* setab = nullptr;  // ANSI background
  const char* setf = nullptr;   // foreground in the older order, when setaf is missing
  const char* setb = nullptr;
  const char* bold = nullptr;
  const char* blink = nullptr;
  const char* rev = nullptr;
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only at the next character
  bool bce = false;   // erasing fills with the current background
  int colors = 0;     // 0 (no colours), 8 or 16
};

// A string capability of the terminal set up in the database (setupterm),
// or null when the terminal lacks it.
const char* terminal_string(const char* name);

// The strings of the terminal set up in the database (setupterm), with
// colours as given (0, 8 or 16).
TerminalStrings terminal_strings(int colors);

// A capability's bytes as the terminal is to get them, padding worked out;
// empty for a null one.
std::string terminal_text(const char* capability);

class ScreenUpdate {
 public:
  // strings must outlive the update.
  explicit ScreenUpdate(const TerminalStrings& strings);

  // A new size: every cell blank, the terminal to be cleared.
  void resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Cells of what is wanted, 0-based; outside the screen nothing happens.
  // text is one character's bytes (length 1 to 4) taking cells 1 or 2
  // columns; a wide one that does not fit shows as '?'. Writing over half
  // of a wide character blanks its other half, as a terminal does.
  void put(int row, int col, const char* text, int length, int cells, Rendition r);
  void put_blank(int row, int col);

  // Every cell blank; the next update clears the terminal first.
  void clear();
  // Something else wrote to the terminal: its cells, cursor, rendition and
  // scroll region are unknown, and the next update clears it.
  void forget();

  // The bytes that make the terminal show the wanted cells, ending with the
  // cursor at (cursor_row, cursor_col). Afterwards the terminal is taken to
  // show them.
  const std::string& update(int cursor_row, int cursor_col);

  // Text that resets the rendition (sgr0) when one is set, for leaving the
  // full screen; the rendition is unknown afterwards.
  std::string reset_rendition();

 private:
  enum Kind : uint8_t { UNKNOWN, NARROW, WIDE, WIDE_TAIL };
  struct Cell {
    char text[4] = {' ', 0, 0, 0};
    uint8_t length = 1;
    Kind kind = NARROW;
    Rendition rendition;
    // A blank in reverse video shows its colour: it is no blank to erase.
    bool blank() const {
      return kind == NARROW && length == 1 && text[0] == ' ' && !rendition.reverse;
    }
    bool same_as(const Cell& other) const;
  };

  Cell& wanted(int row, int col) { return wanted_[static_cast<size_t>(row * cols_ + col)]; }
  Cell& shown(int row, int col) { return shown_[static_cast<size_t>(row * cols_ + col)]; }
  // The ways to move the cursor: those that take their count as a
  // parameter, then those sent once a column or row.
  enum Way : uint8_t { NONE, HPA, VPA, CUF, CUB, CUD, CUU, CUF1, CUB1, CUD1, CUU1, CR, WAYS };
  struct Plan {
    int cost = INT32_MAX / 4;
    Way horizontal = NONE;
    int horizontal_n = 0;
    Way vertical = NONE;
    int vertical_n = 0;
    bool return_first = false;  // a carriage return goes first
    bool address = false;       // a cursor address instead of the ways
  };

  void blank_other_half(int row, int col);
  void update_row(int row);
  void write_cell(int row, int col);
  void set_rendition(const Rendition& r);
  void ensure_background();
  void move_to(int row, int col);
  Plan plan_move(int from_row, int from_col, int row, int col);
  Plan horizontal(int from, int to);
  const char* way_string(Way way, bool* repeated) const;
  int cost(Way way, int n);
  int cup_cost(int row, int col);
  void append_way(Way way, int n);
  void emit(const char* capability);
  bool skipped_corner(int row, int col) const;

  const TerminalStrings& s_;
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> wanted_;
  std::vector<Cell> shown_;
  bool clear_pending_ = true;
  bool region_unknown_ = true;  // another program may have left a scroll region
  int cursor_row_ = -1;         // -1 when unknown
  int cursor_col_ = 0;
  bool rendition_known_ = false;
  Rendition rendition_;
  bool background_set_ = false;
  std::string out_;
  std::vector<uint8_t> changed_;
  std::vector<uint8_t> dirty_;  // rows whose wanted cells may differ from the shown ones
  // Lengths of the moves, by way and length class of the count, and of an
  // address by the classes of row and column: 0 until worked out, -1 for
  // none, else the length + 1.
  static constexpr int COST_CLASSES = 16;
  std::vector<int16_t> costs_ = std::vector<int16_t>(WAYS * COST_CLASSES, 0);
  std::vector<int16_t> cup_costs_ = std::vector<int16_t>(COST_CLASSES * COST_CLASSES, 0);
};
