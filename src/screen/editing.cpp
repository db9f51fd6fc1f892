// Placeholder: filled in by the part that owns this file.
#include "screen/editing.h"

void type_char([[maybe_unused]] int ch) {}
void place_cursor() {}
void CURSORUP() {}
void CURSORDOWN() {}
void CURSORLEFT() {}
void CURSORRIGHT() {}
void TAB() {}
void BACKTAB() {}
void HOME() {}
void END() {}
void CURSORHOME() {}
void CURSORFLIP() {}
void CURSORTOGGLE() {}
void BACKSPACE() {}
void DELETE() {}
void CLREOL() {}
void RESETLINE() {}
