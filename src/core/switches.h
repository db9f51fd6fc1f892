// The switches: each is one row here, and everything about it follows from
// the row: its global (an int, 1 for ON), its command word, its value at
// start-up (all are 0 at program load), what a change of it must redo, and
// its help line.
#pragma once

// What the command that changed a switch must do before anything else.
enum SwitchRedo {
  REDO_NOTHING,
  REDO_LINES,  // the display lines show the names anew: build them again
  REDO_LIST,   // the list holds other entries now: read the directory again
};

// X(WORD, global, start value, redo, help line)
#define ZENLO_SWITCHES(X)                                                                     \
  X(TRANSLATE, translate_on, 0, REDO_LINES, "file names (not directories) in lower case")     \
  X(GLOBAL, global_on, 0, REDO_NOTHING, "prefix commands on every line, seen or not")         \
  X(INT2E, int2e_on, 0, REDO_NOTHING, "shell commands go to one shell that stays alive")      \
  X(KEYBOARD101, keyboard101_on, 0, REDO_NOTHING, "Ctrl-C is the key C_C, not the repaint")   \
  X(HIDDEN, hidden_on, 0, REDO_LIST, "names that begin with a dot are listed too")            \
  X(SLASHOPTION, slashoption_on, 1, REDO_NOTHING, "the /D /N /E /T codes of prefix commands") \
  X(RELATIVE, relative_on, 0, REDO_NOTHING, "/ names the file as ./name, not by its path")    \
  X(CONFIRM, confirm_on, 0, REDO_NOTHING, "ENTER shows a batch and asks before it runs it")
