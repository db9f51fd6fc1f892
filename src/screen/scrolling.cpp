// Placeholder: filled in by the part that owns this file.
#include "screen/scrolling.h"

void PAGEUP() {}
void PAGEDOWN() {}
void TOP() {}
void BOTTOM() {}
void ONELINEUP() {}
void ONELINEDOWN() {}
void REFRESH() {}
void QUIT() {}
