// Scrolling, REFRESH and QUIT.
#pragma once

// Key functions.
void PAGEUP();
void PAGEDOWN();
void TOP();
void BOTTOM();
void ONELINEUP();
void ONELINEDOWN();
void REFRESH();
void QUIT();
