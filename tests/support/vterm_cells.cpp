/*
 * Reads the cells of a libvterm screen as text, palette numbers and attributes, and wraps a whole
 * libvterm terminal as a ScreenReader. Bytes given to feed() run through libvterm's parser, which
 * changes the cells and, within the same call, reports bells, cursor visibility and answers to the
 * callbacks. The getters look at the state that leaves behind, so feeding comes before asking. The
 * free functions do the cell reading for the class and work just as well on a screen that it does
 * not own.
 */
#include "support/vterm_cells.h"

#include <cstdint>

namespace {

// The size of the code picks the length, and each continuation byte takes six bits. U+20AC goes
// through the three-byte branch: 0xE0 | 0x2, 0x80 | 0x02, 0x80 | 0x2C, that is E2 82 AC.
std::string utf8(uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The palette index 0..15 of a cell's colour, -1 for the default, -2 for
// another colour.
int palette_index(VTermState* state, const VTermColor& color, bool is_default) {
  if (is_default) return -1;
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx < 16 ? color.indexed.idx : -2;
  // This libvterm reports colours as RGB only: find the palette entry.
  for (int i = 0; i < 16; ++i) {
    VTermColor entry;
    vterm_state_get_palette_color(state, i, &entry);
    // The comparison below reads the rgb fields, so the entry must be in RGB form first.
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == color.rgb.red && entry.rgb.green == color.rgb.green &&
        entry.rgb.blue == color.rgb.blue) {
      // The lowest index wins when two palette entries have the same RGB value.
      return i;
    }
  }
  return -2;
}

}  // namespace

std::string vterm_cell_text(VTermScreen* screen, int col, int row) {
  VTermScreenCell cell;
  // libvterm counts from 0 and puts the row first: column 5 of row 2 is {1, 4}.
  VTermPos pos = {row - 1, col - 1};
  // A position outside the screen reads as a blank, not as an error.
  if (vterm_screen_get_cell(screen, pos, &cell) == 0) return " ";
  if (cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1)) return " ";
  std::string text;
  // A cell holds a base character and its combining marks. The list ends at a 0, or at the array's
  // end when it is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    text += utf8(cell.chars[i]);
  return text;
}

int vterm_cell_color(VTermScreen* screen, VTermState* state, int col, int row, bool background) {
  VTermScreenCell cell;
  VTermPos pos = {row - 1, col - 1};
  if (vterm_screen_get_cell(screen, pos, &cell) == 0) return -2;
  if (background) return palette_index(state, cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  return palette_index(state, cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
}

bool vterm_cell_bold(VTermScreen* screen, int col, int row) {
  VTermScreenCell cell;
  VTermPos pos = {row - 1, col - 1};
  // Outside the screen the answer is false, the same as for a cell that is not bold.
  return vterm_screen_get_cell(screen, pos, &cell) != 0 && cell.attrs.bold != 0;
}

bool vterm_cell_blink(VTermScreen* screen, int col, int row) {
  VTermScreenCell cell;
  VTermPos pos = {row - 1, col - 1};
  return vterm_screen_get_cell(screen, pos, &cell) != 0 && cell.attrs.blink != 0;
}

// libvterm takes plain function pointers, so these are static and find their VtermScreen through
// user, the pointer registered with them in the constructor.
struct VtermCallbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VtermScreen*>(user)->cursor_visible_ = val->boolean != 0;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    const auto& answer = static_cast<VtermScreen*>(user)->answer_;
    if (answer) answer(s, len);
  }
};

VtermScreen::VtermScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  // Static because libvterm keeps the pointer and does not copy the table. The order of the slots
  // is fixed by VTermScreenCallbacks; a null one is not called.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &VtermCallbacks::settermprop, &VtermCallbacks::bell,
      nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // With an alternate screen to switch to, a program that wrongly used it
  // would leave its last screen invisible after exit, as a real terminal does.
  vterm_screen_enable_altscreen(screen_, 1);
  // A screen must be reset before its first use; the callbacks are in place by then.
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &VtermCallbacks::output, this);
}

// The screen and the state belong to the VTerm and are freed with it.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(const char* bytes, size_t length) { vterm_input_write(vt_, bytes, length); }

void VtermScreen::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

std::string VtermScreen::cell_text(int col, int row) const {
  return vterm_cell_text(screen_, col, row);
}

int VtermScreen::ansi_color_at(int col, int row) const {
  return vterm_cell_color(screen_, state_, col, row, false);
}

int VtermScreen::ansi_background_at(int col, int row) const {
  return vterm_cell_color(screen_, state_, col, row, true);
}

int VtermScreen::color_at(int col, int row) const {
  return zenlo_from_ansi(ansi_color_at(col, row));
}

bool VtermScreen::bold_at(int col, int row) const { return vterm_cell_bold(screen_, col, row); }

bool VtermScreen::blink_at(int col, int row) const { return vterm_cell_blink(screen_, col, row); }

int VtermScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}
