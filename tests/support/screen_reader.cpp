#include "support/screen_reader.h"

#include <cstdio>

#include "core/colors.h"
#include "platform/virtual_platform.h"

namespace {
const int ANSI_TO_ZENLO[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
}  // namespace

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

int VirtualScreen::rows() const { return vp_.rows(); }

int VirtualScreen::cols() const { return vp_.cols(); }

std::string VirtualScreen::cell_text(int col, int row) const {
  const std::string text = vp_.cell_text(col, row);
  return text.empty() ? " " : text;
}

int VirtualScreen::color_at(int col, int row) const {
  const int color = vp_.color_at(col, row);
  return color < 0 ? -2 : color & ~BLINK;
}

bool VirtualScreen::blink_at(int col, int row) const {
  const int color = vp_.color_at(col, row);
  return color >= 0 && (color & BLINK) != 0;
}

int VirtualScreen::cursor_row() const { return vp_.cursor_y(); }

int VirtualScreen::cursor_col() const { return vp_.cursor_x(); }
