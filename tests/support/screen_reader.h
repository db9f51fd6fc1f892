// What a test reads of a screen, the same for the virtual platform's grid
// and for the real program's screen on a pseudo-terminal, so that one check
// runs on both. Rows and columns are 1-based.
#pragma once

#include <string>
#include <vector>

class VirtualPlatform;

class ScreenReader {
 public:
  virtual ~ScreenReader() = default;

  virtual int rows() const = 0;
  virtual int cols() const = 0;
  // The cell's character in UTF-8; " " for an empty cell and for the
  // second cell of a wide character, as a terminal shows them.
  virtual std::string cell_text(int col, int row) const = 0;
  // Zenlo's colour number (0..15) of the cell's character; -1 for the
  // terminal's default, -2 for another colour. Blanks may be drawn by an
  // erase, so only a character's colour says what was drawn.
  virtual int color_at(int col, int row) const = 0;
  virtual bool blink_at(int col, int row) const = 0;
  virtual int cursor_row() const = 0;
  virtual int cursor_col() const = 0;

  std::string row_text(int row) const;  // the whole row, one cell_text a column
  std::string screen_dump() const;      // every row, for failure messages
};

// The characters of UTF-8 text, one a cell, as a screen holds them.
std::vector<std::string> text_cells(const std::string& text);

// Whether the screen shows text as a terminal puts it there: "\r\n" ends a
// line (only blanks follow it on its row) and starts the next at the start
// of the next row, and a line longer than a row goes on at the start of the
// next one. The first line may stand anywhere.
bool shows_text(const ScreenReader& screen, const std::string& text);

// The virtual platform's grid, read as a terminal shows it.
class VirtualScreen : public ScreenReader {
 public:
  explicit VirtualScreen(const VirtualPlatform& vp) : vp_(vp) {}

  int rows() const override;
  int cols() const override;
  std::string cell_text(int col, int row) const override;
  int color_at(int col, int row) const override;
  bool blink_at(int col, int row) const override;
  int cursor_row() const override;
  int cursor_col() const override;

 private:
  const VirtualPlatform& vp_;
};

// Zenlo's colour number of an ANSI colour number (the mapping is its own
// inverse).
int zenlo_from_ansi(int ansi);
