// Reading the cells of a libvterm screen: text, colours and attributes.
// Columns and rows are 1-based.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <functional>
#include <string>

#include "support/screen_reader.h"

// The cell's characters in UTF-8; " " for an empty cell or the second
// half of a wide character.
std::string vterm_cell_text(VTermScreen* screen, int col, int row);
// The palette index 0..15 of the cell's foreground (or background), -1 for
// the default, -2 for another colour.
int vterm_cell_color(VTermScreen* screen, VTermState* state, int col, int row, bool background);
bool vterm_cell_bold(VTermScreen* screen, int col, int row);
bool vterm_cell_blink(VTermScreen* screen, int col, int row);

// A libvterm terminal of its own, fed bytes, read as a ScreenReader. It has
// an alternate screen to switch to, as real terminals do.
class VtermScreen : public ScreenReader {
 public:
  VtermScreen(int rows, int cols);
  ~VtermScreen() override;
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(const char* bytes, size_t length);
  void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
  void resize(int rows, int cols);
  // Where the terminal's answers (status reports) go; nowhere by default.
  void on_answer(std::function<void(const char*, size_t)> answer) { answer_ = std::move(answer); }

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  std::string cell_text(int col, int row) const override;
  int color_at(int col, int row) const override;
  bool blink_at(int col, int row) const override;
  int cursor_row() const override;
  int cursor_col() const override;

  int ansi_color_at(int col, int row) const;       // 0..15, -1 default, -2 another colour
  int ansi_background_at(int col, int row) const;  // the same for the background
  bool bold_at(int col, int row) const;
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }

 private:
  friend struct VtermCallbacks;

  int rows_;
  int cols_;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::function<void(const char*, size_t)> answer_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
};
