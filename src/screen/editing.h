// Cursor movement and line editing over the listed rows and the command line.
#pragma once

// Types ch (32..255) at the cursor.
void type_char(int ch);

// Types a character of pasted text: as type_char, except that in the line's
// last column the cursor stays instead of wrapping over the start of the
// line. Returns false when the line is full then, so that the rest of the
// paste is dropped.
bool type_pasted_char(int ch);

// Puts the terminal cursor at (cursor_col, cursor_row), in the shape of
// insert_mode (block in insert, underline in overstrike).
void place_cursor();

// After the rows of the layout changed (a reserved line came or went): a
// cursor, or the place CURSORFLIP remembers, that no longer lies on a listed
// row or the command line moves to the last listed row (the cursor) or the
// command line (the remembered place), so that nothing is typed on a row
// that maps to a hidden entry.
void fit_cursor_to_list();

// Key functions.
void CURSORUP();
void CURSORDOWN();
void CURSORLEFT();
void CURSORRIGHT();
void TAB();
void BACKTAB();
void HOME();
void END();
void CURSORHOME();
void CURSORFLIP();
void CURSORTOGGLE();
void BACKSPACE();
void DELETE();
void CLREOL();
void RESETLINE();
// Every line's typed text back to the list's own, on screen or not; the
// status line says how many pending commands went, until the next key.
void RESETALL();
