/*
 * Builds rows, dumps and text searches from single cells, and adapts the virtual platform's grid
 * to that interface. The shared functions use just the virtual accessors, so a new kind of screen
 * has to supply only those. Expected text is split into the same one-character cells before it is
 * compared.
 */
#include "support/screen_reader.h"

#include <cstdio>

#include "core/colors.h"
#include "platform/virtual_platform.h"

namespace {
// Swaps the lowest and the third bit of the number and keeps the bright bit: 1 becomes 4, 3
// becomes 6, 9 becomes 12.
const int ANSI_TO_ZENLO[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
}  // namespace

// Numbers outside 0..15, such as the -1 and -2 markers, pass through unchanged.
int zenlo_from_ansi(int ansi) { return ansi >= 0 && ansi < 16 ? ANSI_TO_ZENLO[ansi] : ansi; }

std::string ScreenReader::row_text(int row) const {
  std::string text;
  for (int col = 1; col <= cols(); ++col) text += cell_text(col, row);
  return text;
}

std::string ScreenReader::screen_dump() const {
  std::string dump;
  for (int row = 1; row <= rows(); ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump += label + row_text(row) + "|\n";
  }
  return dump;
}

// A character is its first byte plus the continuation bytes (10xxxxxx) after it. Width is not
// considered, so a wide character needs a blank after it in the text to match its two cells.
std::vector<std::string> text_cells(const std::string& text) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
      ++length;
    cells.push_back(text.substr(i, length));
    i += length;
  }
  return cells;
}

bool shows_text(const ScreenReader& screen, const std::string& text) {
  const int cols = screen.cols();
  std::vector<std::string> cells;  // every cell, row after row
  for (int row = 1; row <= screen.rows(); ++row)
    for (int col = 1; col <= cols; ++col) cells.push_back(screen.cell_text(col, row));
  std::vector<std::vector<std::string>> lines;
  // Whether the text ends in "\r\n"; only then must blanks follow its last line.
  bool last_ended = false;
  for (size_t from = 0;;) {
    const size_t end = text.find("\r\n", from);
    if (end == std::string::npos) {
      if (from < text.size()) lines.push_back(text_cells(text.substr(from)));
      break;
    }
    lines.push_back(text_cells(text.substr(from, end - from)));
    from = end + 2;
    last_ended = from == text.size();
  }
  const size_t total = cells.size();
  const size_t width = static_cast<size_t>(cols);
  // Tries every cell as the start. The grid is one run of cells, so a long line flows into the
  // next row by itself.
  for (size_t start = 0; start < total; ++start) {
    size_t at = start;
    bool found = true;
    for (size_t i = 0; i < lines.size() && found; ++i) {
      const std::vector<std::string>& line = lines[i];
      for (size_t k = 0; k < line.size() && found; ++k)
        found = at + k < total && cells[at + k] == line[k];
      if (!found) break;
      at += line.size();
      if (i + 1 == lines.size() && !last_ended) break;
      // The line ends: blanks to the end of its row, the next at the next row.
      if (at % width == 0 && !line.empty()) continue;
      // A line that just filled its row has skipped this, as it already stands at the next row. An
      // empty line at a row's start does not skip, and needs a whole blank row.
      const size_t row_end = (at / width + 1) * width;
      for (; at < row_end && found; ++at) found = at < total && cells[at] == " ";
    }
    if (found) return true;
  }
  return false;
}

int VirtualScreen::rows() const { return vp_.rows(); }

int VirtualScreen::cols() const { return vp_.cols(); }

std::string VirtualScreen::cell_text(int col, int row) const {
  const std::string text = vp_.cell_text(col, row);
  return text.empty() ? " " : text;
}

int VirtualScreen::color_at(int col, int row) const {
  const int color = vp_.color_at(col, row);
  // The sign is tested before BLINK is masked off, so that negative values become -2 instead of a
  // false colour.
  return color < 0 ? -2 : color & ~BLINK;
}

bool VirtualScreen::blink_at(int col, int row) const {
  const int color = vp_.color_at(col, row);
  return color >= 0 && (color & BLINK) != 0;
}

int VirtualScreen::cursor_row() const { return vp_.cursor_y(); }

int VirtualScreen::cursor_col() const { return vp_.cursor_x(); }
