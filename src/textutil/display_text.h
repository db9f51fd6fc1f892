// How text from outside (file names, paths, typed words) is shown.
#pragma once

#include <string>

// For the plain screen: the text read as UTF-8, with every control
// character (0x00..0x1F, 0x7F, U+0080..U+009F) and every byte that is not
// part of valid UTF-8 shown as '?'.
std::string plain_safe_text(const char* text);

// For text that the user is to check, such as a profile before --allow: the
// text with every control character written out (TAB included), so that none
// acts on the terminal and none hides what stands beside it. C0 and DEL are
// written ^@ to ^_ and ^?, the C1 set (UTF-8) <U+0080> to <U+009F>, and a
// byte that is not part of valid UTF-8 <0xNN>.
std::string visible_text(const std::string& text);

// The position of the first control character in text other than TAB (C0,
// DEL, or the C1 set in UTF-8), or npos.
size_t first_control_character(const std::string& text);

// --- The full screen, measured in terminal cells.
//
// In a UTF-8 locale names are shown as the characters they are: a character
// takes the cells wcwidth gives it (1 or 2). A control character (C0, DEL,
// C1), a character of no width, and every byte that is not valid UTF-8 are
// shown as '?', one cell a byte. Outside UTF-8 every byte takes one cell and
// shows as itself when it is printable ASCII, else as '?'.

// Reads the locale from the environment (setlocale) and chooses the form.
void init_display_locale();
void set_display_utf8(bool on);  // for tests
bool display_utf8();

struct ShownChar {
  int bytes;      // bytes of the text it takes (at least 1)
  int cells;      // cells it takes on the screen
  bool replaced;  // shown as '?', one a byte
};

// The character that starts at p (not at the text's end).
ShownChar shown_char(const char* p);

// Cells that text takes on the screen.
int text_cells(const char* text);

// The start of text that fits in cells; a wide character that would
// straddle the end becomes '?'. The bytes are kept as they are (those shown
// as '?' too). Takes fewer cells than asked only when text is shorter.
std::string fit_cells(const char* text, int cells);

// Cuts text (a buffer of size bytes) to cells cells and pads it with blanks
// to them, as far as the buffer holds: pad_right counted in cells.
void pad_cells(char* text, int cells, size_t size);

// The longest end of text that fits in cells, whole characters only.
std::string tail_cells(const char* text, int cells);
